// AssetModule: settings and their checks, the API gates, and the file work its workers share
// (atomic writes, index copies, the clean-up of what the asset system owns).
#include "kestrel/framework/asset/AssetModule.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "kestrel/framework/asset/AssetModule.Loader.h"
#include "kestrel/framework/asset/AssetModule.Preparer.h"
#include "kestrel/framework/asset/AssetModule.UpdateChecker.h"
#include "kestrel/framework/asset/AssetModule.Updater.h"
#include "kestrel/framework/asset/BinaryReader.h"
#include "kestrel/framework/asset/BinaryWriter.h"
#include "kestrel/framework/asset/Constant.h"
#include "kestrel/framework/asset/Gzip.h"
#include "kestrel/framework/asset/IDownloadModule.h"
#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/FileStream.h"
#include "kestrel/framework/core/SafePath.h"
#include "kestrel/framework/core/SetOnce.h"
#include "kestrel/framework/core/TypeName.h"
#include "kestrel/framework/core/Utility.Text.h"

namespace VEX::Kestrel::Core::Asset
{

namespace fs = std::filesystem;

namespace
{

// Whether the file at path, of the length given, has exactly bytes as its content; false when it
// cannot be read.
bool FileHoldsExactly(const std::string& path, uintmax_t fileSize, std::span<const uint8_t> bytes)
{
    // An index that serialises to nothing never counts as already saved, so it is written.
    // Comparing sizes first spares reading a file that must differ, and it covers the missing
    // file, which the caller reports as size 0.
    if (bytes.empty() || fileSize != bytes.size())
    {
        return false;
    }
    try
    {
        FileStream stream(path, FileMode::Open, FileAccess::Read);
        // The buffer is capped at 1 MiB, so the file is never held whole beside bytes. With full
        // reads, an index of 2.5 MiB is compared in steps of 1, 1 and 0.5 MiB.
        std::vector<uint8_t> chunk(std::min<size_t>(bytes.size(), size_t{1} << 20));
        size_t offset = 0;
        while (offset < bytes.size())
        {
            int want = static_cast<int>(std::min(chunk.size(), bytes.size() - offset));
            // A read may return fewer bytes than asked for, so the comparison and the offset both
            // use got, not want. Zero means that the file ended early, for instance because it
            // shrank after its size was taken.
            int got = stream.Read(chunk.data(), want);
            if (got <= 0 || std::memcmp(chunk.data(), bytes.data() + offset, static_cast<size_t>(got)) != 0)
            {
                return false;
            }
            offset += static_cast<size_t>(got);
        }
        return true;
    }
    catch (const std::exception&)
    {
        // A file that cannot be read is treated as different, so SaveReadWriteIndex goes on to
        // write it instead of failing here.
        return false;
    }
}

// The four path-like strings refuse an empty value before the set-once rule.
void SetText(SetOnce<std::string>& field, const std::string& value)
{
    if (value.empty())
    {
        throw ArgumentException("Shouldn't be null or empty.", "value");
    }
    field.Set(value);
}

// The set-once rule is tested before the range, so a second call with 0 is refused for being a
// second call, not for its value. A rejected value leaves the field unset, and a later valid call
// can still fill it.
void SetCapacity(SetOnce<int32_t>& field, int32_t value)
{
    field.ThrowIfSet();
    if (value <= 0)
    {
        throw ArgumentOutOfRangeException("value", "Must be greater than 0.");
    }
    field.Set(value);
}

// Differs from SetCapacity in accepting 0; the order of the checks is the same.
void SetNonNegative(SetOnce<int32_t>& field, int32_t value)
{
    field.ThrowIfSet();
    if (value < 0)
    {
        throw ArgumentOutOfRangeException("value", "Must be non-negative.");
    }
    field.Set(value);
}

// A service the module holds: the set-once rule, then null fails for "value".
template <class T>
void SetService(SetOnce<T>& field, T value)
{
    field.ThrowIfSet();
    if (!value)
    {
        throw ArgumentNullException("value");
    }
    field.Set(std::move(value));
}

// Call it while the error code still holds the result of the failed operation, because its message
// ends the text, as in "Cannot delete the file 'a/b': Permission denied."
[[noreturn]] void ThrowIO(const std::string& what, const fs::path& path, const std::error_code& error)
{
    throw IOException(Utility::Text::Format("{0} '{1}': {2}.", what, path.string(), error.message()));
}

// The path without "." segments and without a trailing separator, for comparing folders.
fs::path NormalFolder(const fs::path& path)
{
    // Normalising "./Res/" gives "Res/", whose file name is empty, and taking the parent then
    // gives "Res". A bare root such as "/" also has no file name but is kept as it is. The work is
    // purely on the text: symbolic links are not resolved and the folder need not exist.
    fs::path normal = path.lexically_normal();
    if (!normal.has_filename() && normal.has_parent_path() && normal != normal.root_path())
    {
        normal = normal.parent_path();
    }
    return normal;
}

bool EndsWith(const std::string& text, const std::string& suffix)
{
    // The size test must come first: with a text shorter than the suffix, the unsigned subtraction
    // would wrap around and compare would throw.
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// name is prefix followed by an unsigned 32-bit decimal number.
bool IsPrefixAndNumber(const std::string& name, const std::string& prefix)
{
    // A name equal to the prefix is refused too, since at least one digit has to follow.
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0)
    {
        return false;
    }
    const char* first = name.data() + prefix.size();
    const char* last = name.data() + name.size();
    uint32_t value = 0;
    auto [end, ec] = std::from_chars(first, last, value);
    // Both tests are needed. With the prefix "copy_", "copy_42" passes, "copy_42x" parses as 42
    // but stops before the end, and "copy_4294967296" is out of range for 32 bits.
    return ec == std::errc() && end == last;
}

// The part of an index-copy name format before its "{0}".
std::string CopyNamePrefix(const std::string& fileNameFormat)
{
    // Without a "{0}" in the format, find returns npos and the whole format becomes the prefix.
    return fileNameFormat.substr(0, fileNameFormat.find("{0}"));
}

}  // namespace

AssetModule::AssetModule() = default;

// Defined here because the worker classes are complete in this file, which the owning pointers
// need in order to destroy them.
AssetModule::~AssetModule() = default;

void AssetModule::Init()
{
    // Tested before any worker is built, so a repeated call does not construct a second set or
    // replace the one in use.
    if (m_Inited)
    {
        BaseModule::Init();  // "Trying to initialize twice."
    }
    // Made before the module counts as initialised, so a missing loader setting leaves it as it was.
    auto preparer = std::make_unique<Preparer>(*this);
    auto updateChecker = std::make_unique<UpdateChecker>(*this);
    auto updater = std::make_unique<Updater>(*this);
    auto loader = std::make_unique<Loader>(*this);
    // Everything that can throw is done once this returns; the moves below only hand over
    // pointers. The four workers therefore appear together, which lets other methods test one of
    // them and then use another.
    BaseModule::Init();
    m_Preparer = std::move(preparer);
    m_UpdateChecker = std::move(updateChecker);
    m_Updater = std::move(updater);
    m_Loader = std::move(loader);
}

void AssetModule::Update(TimeStruct timeStruct)
{
    CheckStateOrThrow();
    m_Loader->Update(timeStruct);
}

IDownloadModule* AssetModule::DownloadModule() const
{
    return m_DownloadModule.Get();
}

// The module keeps a plain pointer and does not delete it, so the service must outlive its use
// here.
void AssetModule::SetDownloadModule(IDownloadModule* value)
{
    SetService(m_DownloadModule, std::move(value));
}

IRefPoolModule* AssetModule::RefPoolModule() const
{
    return m_RefPoolModule.Get();
}

void AssetModule::SetRefPoolModule(IRefPoolModule* value)
{
    SetService(m_RefPoolModule, std::move(value));
}

int32_t AssetModule::ConcurrentAssetLoaderCount() const
{
    return m_ConcurrentAssetLoaderCount.Get();
}

void AssetModule::SetConcurrentAssetLoaderCount(int32_t value)
{
    m_ConcurrentAssetLoaderCount.Set(value);
}

int32_t AssetModule::ConcurrentResourceLoaderCount() const
{
    return m_ConcurrentResourceLoaderCount.Get();
}

void AssetModule::SetConcurrentResourceLoaderCount(int32_t value)
{
    m_ConcurrentResourceLoaderCount.Set(value);
}

int32_t AssetModule::AssetCachePoolCapacity() const
{
    return m_AssetCachePoolCapacity.Get();
}

void AssetModule::SetAssetCachePoolCapacity(int32_t value)
{
    SetCapacity(m_AssetCachePoolCapacity, value);
}

int32_t AssetModule::ResourceCachePoolCapacity() const
{
    return m_ResourceCachePoolCapacity.Get();
}

void AssetModule::SetResourceCachePoolCapacity(int32_t value)
{
    SetCapacity(m_ResourceCachePoolCapacity, value);
}

int32_t AssetModule::AssetAccessorPoolCapacity() const
{
    return m_AssetAccessorPoolCapacity.Get();
}

void AssetModule::SetAssetAccessorPoolCapacity(int32_t value)
{
    SetCapacity(m_AssetAccessorPoolCapacity, value);
}

int32_t AssetModule::DownloadRetryCount() const
{
    return m_DownloadRetryCount.Get();
}

void AssetModule::SetDownloadRetryCount(int32_t value)
{
    SetNonNegative(m_DownloadRetryCount, value);
}

std::shared_ptr<IAssetIndexForInstallerLoader> AssetModule::IndexForInstallerLoader() const
{
    return m_AssetIndexForInstallerLoader.Get();
}

void AssetModule::SetIndexForInstallerLoader(std::shared_ptr<IAssetIndexForInstallerLoader> value)
{
    SetService(m_AssetIndexForInstallerLoader, std::move(value));
}

bool AssetModule::UpdateIsEnabled() const
{
    return m_UpdateIsEnabled.Get();
}

void AssetModule::SetUpdateIsEnabled(bool value)
{
    m_UpdateIsEnabled.Set(value);
}

const std::string& AssetModule::UpdateRelativePathFormat() const
{
    return m_UpdateRelativePathFormat.Get();
}

void AssetModule::SetUpdateRelativePathFormat(const std::string& value)
{
    m_UpdateRelativePathFormat.Set(value);
}

const std::string& AssetModule::BundleVersion() const
{
    return m_BundleVersion.Get();
}

void AssetModule::SetBundleVersion(const std::string& value)
{
    SetText(m_BundleVersion, value);
}

const std::string& AssetModule::ReadWritePath() const
{
    return m_ReadWritePath.Get();
}

void AssetModule::SetReadWritePath(const std::string& value)
{
    SetText(m_ReadWritePath, value);
}

// Needs Init but, unlike CheckUpdate, does not itself ask for a finished preparation.
bool AssetModule::CheckNeedUpdate(const AssetIndexRemoteFileInfo& remoteIndexFileInfo)
{
    return UpdateCheckerOrThrow().CheckNeedDownloadRemoteIndex(remoteIndexFileInfo);
}

bool AssetModule::CheckNeedDownloadRemoteIndex(const AssetIndexRemoteFileInfo&)
{
    return false;
}

const std::string& AssetModule::InstallerPath() const
{
    return m_InstallerPath.Get();
}

void AssetModule::SetInstallerPath(const std::string& value)
{
    SetText(m_InstallerPath, value);
}

const std::string& AssetModule::RunningPlatform() const
{
    return m_RunningPlatform.Get();
}

void AssetModule::SetRunningPlatform(const std::string& value)
{
    SetText(m_RunningPlatform, value);
}

int32_t AssetModule::UpdateSizeBeforeSavingReadWriteIndex() const
{
    return m_UpdateSizeBeforeSavingReadWriteIndex.Get();
}

void AssetModule::SetUpdateSizeBeforeSavingReadWriteIndex(int32_t value)
{
    SetNonNegative(m_UpdateSizeBeforeSavingReadWriteIndex, value);
}

// The order of the calls matters: a root's position in the list is the rootUrlIndex that
// UpdateServerFileUrl takes. Parsing comes before the append, so a text that makes Parse throw
// adds nothing.
void AssetModule::AddUpdateServerRootUrl(const std::string& updateServerRootUrl)
{
    m_UpdateServerRootUrls.push_back(Url::Parse(updateServerRootUrl));
}

void AssetModule::Prepare(const AssetModulePrepareCallbackSet& callbackSet, std::any context)
{
    // A null preparer means that Init has not completed.
    if (!m_Preparer)
    {
        throw InvalidOperationException("Not initialized.");
    }
    // None is the one status accepted, so a call is refused while a preparation runs and also
    // after it has ended, for as long as the preparer keeps another status.
    if (m_Preparer->Status != PreparerStatus::None)
    {
        throw InvalidOperationException("Preparation already kicked off.");
    }
    m_Preparer->Run(callbackSet, std::move(context));
}

void AssetModule::CheckUpdate(const AssetIndexRemoteFileInfo* remoteIndexFileInfo,
                              const UpdateCheckCallbackSet& callbackSet, std::any context)
{
    // The null test has to precede the status read. The update checker needs no test of its own,
    // because Init installs it together with the preparer. The file info pointer is passed on
    // untested.
    if (!m_Preparer || m_Preparer->Status != PreparerStatus::Success)
    {
        throw InvalidOperationException("Preparation not successfully done.");
    }
    m_UpdateChecker->Run(remoteIndexFileInfo, callbackSet, std::move(context));
}

IResourceUpdater* AssetModule::ResourceUpdater() const
{
    // Null until Init has completed. The module keeps ownership, so the pointer must not be
    // deleted or used after the module is gone.
    return m_Updater.get();
}

int32_t AssetModule::GetAssetResourceGroupId(const std::string& assetPath)
{
    // This gate also guards the loader pointer: a successful check implies that Init has run and
    // created the loader.
    if (!UpdateCheckSucceeded())
    {
        throw InvalidOperationException("Update checking not successfully done.");
    }
    return m_Loader->GetAssetResourceGroupId(assetPath);
}

bool AssetModule::IsLoadingAnyAsset() const
{
    // Before a successful update check this answers false instead of throwing, so it can be polled
    // at any time.
    return UpdateCheckSucceeded() && m_Loader->IsLoadingAnyAsset();
}

void AssetModule::RequestUnloadUnusedResources()
{
    // A request made too early is dropped, not remembered; it has to be repeated once the update
    // check has succeeded.
    if (UpdateCheckSucceeded())
    {
        m_Loader->RequestUnloadUnusedResources();
    }
}

std::shared_ptr<IPreferenceStore> AssetModule::PreferenceStore() const
{
    return m_PreferenceStore.Get();
}

void AssetModule::SetPreferenceStore(std::shared_ptr<IPreferenceStore> value)
{
    SetService(m_PreferenceStore, std::move(value));
}

// Not a set-once setting: it can be changed repeatedly. The limit applies when EnsureIndexCopy
// unpacks a file, so a copy that already exists is not measured against a new value.
void AssetModule::SetMaxUnpackedIndexSize(int64_t value)
{
    if (value <= 0)
    {
        throw ArgumentOutOfRangeException("value", "Must be positive.");
    }
    m_MaxUnpackedIndexSize = value;
}

// The path is joined on first use and then cached. The cache cannot go stale because the installer
// path is set once. ReadWriteIndexPath and CachedRemoteIndexPath work the same way on the
// read-write path.
const std::string& AssetModule::InstallerIndexPath() const
{
    if (!m_InstallerIndexPath)
    {
        m_InstallerIndexPath = JoinPath(InstallerPath(), Constant::IndexFileName);
    }
    return *m_InstallerIndexPath;
}

const std::string& AssetModule::ReadWriteIndexPath() const
{
    if (!m_ReadWriteIndexPath)
    {
        m_ReadWriteIndexPath = JoinPath(ReadWritePath(), Constant::IndexFileName);
    }
    return *m_ReadWriteIndexPath;
}

const std::string& AssetModule::CachedRemoteIndexPath() const
{
    if (!m_CachedRemoteIndexPath)
    {
        m_CachedRemoteIndexPath = JoinPath(ReadWritePath(), Constant::CachedRemoteIndexFileName);
    }
    return *m_CachedRemoteIndexPath;
}

// The index is serialised to memory first, so the result can be compared with the file and a
// failure while serialising leaves the file on disk untouched.
void AssetModule::SaveReadWriteIndex()
{
    const std::string& path = ReadWriteIndexPath();
    std::error_code ec;
    uintmax_t lastSize = fs::file_size(path, ec);
    if (ec)
    {
        // On failure file_size returns the largest uintmax_t, which would make the reserve below
        // ask for 1 GiB plus 4096 bytes. With 0 it asks for 4096, and the comparison then finds a
        // mismatch and leads to a write. A missing file on the first save takes this path.
        lastSize = 0;
    }
    std::vector<uint8_t> bytes;
    // Room for about the last save: one allocation instead of a growing array's copies.
    bytes.reserve(static_cast<size_t>(std::min<uintmax_t>(lastSize, uintmax_t{1} << 30) + 4096));
    {
        BinaryWriter writer(bytes);
        m_ReadWriteIndex.InternalToBinary(writer);
    }
    // A launch with nothing new saves the index it read: the file already holds these bytes
    // (written whole and synced by an earlier save), so the write and its syncs are skipped.
    if (FileHoldsExactly(path, lastSize, bytes))
    {
        return;
    }
    WriteFileAtomically(path, [&bytes](Stream& stream) { stream.Write(bytes); });
}

bool AssetModule::TrySaveReadWriteIndexOrFail(const FailFunc& failFunc)
{
    try
    {
        SaveReadWriteIndex();
        return true;
    }
    catch (...)
    {
        // Any exception ends up here, and the caller sees just false, so the details reach it
        // through failFunc. The "{0}" is passed on unfilled, along with the exception.
        failFunc(std::current_exception(),
                 "Cannot write to read-write index file. Inner exception is '{0}'.");
        return false;
    }
}

// Works in two passes: it lists the owned files, then deletes them. DeleteOwnedFile also removes
// folders that become empty, which would disturb the directory walk if it ran during it.
void AssetModule::CleanUpReadWritePath()
{
    fs::path root = NormalFolder(ReadWritePath());
    std::error_code ec;
    // No folder yet means nothing to clean, so this is not an error.
    if (!fs::is_directory(root, ec))
    {
        return;
    }
    std::optional<std::string> tempExtension = DownloadTempExtension();
    const std::string& dat = Constant::ResourceFileExtension;
    std::string localPrefix = CopyNamePrefix(LocalIndexCopyFileNameFormat);
    std::string remotePrefix = CopyNamePrefix(RemoteIndexCopyFileNameFormat);
    std::vector<fs::path> owned;
    fs::recursive_directory_iterator it(root, fs::directory_options::none, ec);
    if (ec)
    {
        ThrowIO("Cannot list the folder", root, ec);
    }
    // When increment fails it sets the iterator to the end, so the loop stops as if it were done.
    // The check of ec after the loop is what tells a broken walk from a complete one; without it a
    // partial list would be taken for the full one.
    for (; it != fs::recursive_directory_iterator(); it.increment(ec))
    {
        if (ec)
        {
            ThrowIO("Cannot list the folder", root, ec);
        }
        // symlink_status does not follow links, so a link is judged and later deleted as itself,
        // not as its target. An entry whose status cannot be read is skipped, and the next
        // increment overwrites ec.
        fs::file_status status = it->symlink_status(ec);
        if (ec || !(fs::is_regular_file(status) || fs::is_symlink(status)))
        {
            continue;
        }
        std::string name = it->path().filename().string();
        // A temporary file left by an interrupted atomic write is judged by the name of the file
        // it was meant to become; other files are judged by their own name.
        std::string base = AtomicFileWriter::TargetNameOfTemp(name).value_or(name);
        // Resource files are owned at any depth. If the extensions were ".dat" and ".tmp",
        // "ui/hero.dat" and "ui/hero.dat.tmp" would match, while "notes.txt" would be kept.
        bool mine = EndsWith(base, dat) || (tempExtension && EndsWith(name, dat + *tempExtension));
        // Depth 0 means directly inside the root, where EnsureIndexCopy puts its copies. A file
        // with such a name in a subfolder is left alone.
        if (!mine && it.depth() == 0)
        {
            mine = IsPrefixAndNumber(base, localPrefix) || IsPrefixAndNumber(base, remotePrefix);
        }
        if (mine)
        {
            owned.push_back(it->path());
        }
    }
    if (ec)
    {
        ThrowIO("Cannot list the folder", root, ec);
    }
    for (const fs::path& path : owned)
    {
        // The first file that cannot be deleted ends the pass with an IOException, and the files
        // after it stay until another run.
        DeleteOwnedFile(path.string());
    }
}

bool AssetModule::TryCleanUpReadWritePathOrFail(const FailFunc& failFunc)
{
    try
    {
        CleanUpReadWritePath();
        return true;
    }
    catch (const IOException&)
    {
        // Unlike TrySaveReadWriteIndexOrFail, this reports IOException alone; other exceptions
        // pass through to the caller.
        failFunc(std::current_exception(), "Cannot clean up read-write path. Inner exception is '{0}'.");
        return false;
    }
}

// Rethrowing is the way to learn the type behind an exception_ptr. Inner exceptions are appended
// by recursion, giving "Outer: text ---> Inner: text". The argument must not be null, which is why
// the inner one is tested before the recursive call.
std::string AssetModule::ErrorDescription(std::exception_ptr error)
{
    try
    {
        std::rethrow_exception(error);
    }
    catch (const Exception& e)
    {
        std::string text = TypeNameOf(typeid(e)) + ": " + e.what();
        if (e.InnerException())
        {
            text += " ---> " + ErrorDescription(e.InnerException());
        }
        return text;
    }
    catch (const std::exception& e)
    {
        return TypeNameOf(typeid(e)) + ": " + e.what();
    }
    catch (...)
    {
        return "Unknown error.";
    }
}

std::string AssetModule::JoinReadWritePath(const std::string& persistentDataPath,
                                           const std::string& relativePath)
{
    // A configured path may be written loosely ("./Res/", "a/../b"): it is checked once normal.
    const fs::path normal = NormalFolder(fs::path(relativePath));
    // "./" and "a/.." both normalise to ".", and an empty path stays empty. These all mean the
    // persistent folder itself.
    if (normal.empty() || normal == ".")
    {
        return persistentDataPath;
    }
    // Normalising first exposes a climb hidden in the middle: "a/../../b" becomes "../b" before it
    // is checked, while "a/../b" becomes plain "b".
    if (!SafePath::IsRelative(normal.string()))
    {
        throw ArgumentException("The read-write path must stay inside the persistent data folder.",
                                "relativePath");
    }
    return JoinPath(persistentDataPath, normal.string());
}

std::string AssetModule::JoinPath(const std::string& folder, const std::string& name)
{
    // The path operator adds a separator where one is needed, but an absolute name would replace
    // the folder altogether, so name has to be relative.
    return (fs::path(folder) / name).string();
}

std::string AssetModule::ResourceFilePath(const std::string& resourcePath) const
{
    // The resource path comes without its extension. The suffix added here is also the one by
    // which CleanUpReadWritePath recognises resource files.
    return JoinPath(ReadWritePath(), resourcePath + Constant::ResourceFileExtension);
}

std::string AssetModule::UpdateServerFileUrl(size_t rootUrlIndex, const std::string& fileName) const
{
    // The parts are simply concatenated, so any separating slash must already be in one of them.
    // An index past the last root throws std::out_of_range.
    return m_UpdateServerRootUrls.at(rootUrlIndex).ToString() + fileName;
}

AssetModule::UpdateChecker& AssetModule::UpdateCheckerOrThrow() const
{
    if (!m_UpdateChecker)
    {
        throw InvalidOperationException("Not initialized.");
    }
    return *m_UpdateChecker;
}

bool AssetModule::UpdateCheckSucceeded() const
{
    // The null test makes this false before Init instead of a crash, and the methods that use the
    // loader rely on that.
    return m_UpdateChecker && m_UpdateChecker->Status == UpdateCheckerStatus::Success;
}

std::optional<std::string> AssetModule::DownloadTempExtension() const
{
    // With no download module, or one that answers with InvalidOperationException, there is no
    // known extension. The clean-up then still runs but does not look for partial downloads.
    if (!m_DownloadModule.IsSet())
    {
        return std::nullopt;
    }
    try
    {
        return m_DownloadModule.Get()->TempFileExtension();
    }
    catch (const InvalidOperationException&)
    {
        return std::nullopt;
    }
}

void AssetModule::DeleteOwnedFile(const std::string& path) const
{
    fs::path file = fs::path(path).lexically_normal();
    std::error_code ec;
    // A file that is already gone is not an error for remove, so the folders above it are still
    // tidied.
    fs::remove(file, ec);
    if (ec)
    {
        ThrowIO("Cannot delete the file", file, ec);
    }
    fs::path root = NormalFolder(ReadWritePath());
    size_t rootLength = root.native().size();
    // Climbs from the file's folder and removes each empty one, never the root itself. For root
    // "/data/rw" and file "/data/rw/a/b/x", it tries "/data/rw/a/b", then "/data/rw/a", then
    // stops. The length test ends the climb for a path outside the root, which would otherwise
    // never meet it. Both paths are normalised so that they compare equal when they mean the same
    // folder.
    for (fs::path folder = file.parent_path(); folder != root && folder.native().size() > rootLength;
         folder = folder.parent_path())
    {
        bool empty = fs::is_empty(folder, ec);
        // A folder with content ends the climb, since its parents cannot be empty either. One that
        // cannot be examined also ends it, quietly, because the file itself is already deleted.
        if (ec || !empty)
        {
            break;
        }
        fs::remove(folder, ec);
        if (ec)
        {
            ThrowIO("Cannot delete the folder", folder, ec);
        }
    }
}

bool AssetModule::IsIndexCopyPath(const std::string& path, const std::string& fileNameFormat) const
{
    fs::path candidate = fs::path(path).lexically_normal();
    // The parent must equal the root exactly, so a copy in a subfolder or in a sibling folder with
    // a similar name is refused. Whether the file exists is not looked at here.
    if (candidate.parent_path() != NormalFolder(ReadWritePath()))
    {
        return false;
    }
    return IsPrefixAndNumber(candidate.filename().string(), CopyNamePrefix(fileNameFormat));
}

// The checksum is part of the file name, so a different index gets a new file beside the old one.
// The new copy is written before the old one is deleted: if unpacking throws, the previous copy
// and the stored preference are both unchanged.
std::string AssetModule::EnsureIndexCopy(Stream& compressed, uint32_t crc32,
                                         const std::string& fileNameFormat, const std::string& preferenceKey)
{
    std::string copyPath = JoinPath(ReadWritePath(), Utility::Text::Format(fileNameFormat, crc32));
    std::error_code ec;
    // An existing copy is returned without reading the compressed stream or touching the
    // preference. Its content is not compared; this relies on copies being written atomically, so
    // that a half-written one does not carry this name.
    if (fs::exists(copyPath, ec))
    {
        return copyPath;
    }
    WriteFileAtomically(
        copyPath, [&](Stream& output) { Gzip::Decompress(compressed, output, m_MaxUnpackedIndexSize); });
    std::shared_ptr<IPreferenceStore> preferences = PreferenceStore();
    std::string previous = preferences->GetString(preferenceKey);
    // Only a copy of our own naming inside the read-write folder is deleted for a stored value.
    if (!previous.empty() && previous != copyPath && IsIndexCopyPath(previous, fileNameFormat) &&
        fs::exists(previous, ec))
    {
        fs::remove(previous, ec);
        if (ec)
        {
            ThrowIO("Cannot delete the file", previous, ec);
        }
    }
    // Remembered so that the next index with another checksum can find this copy and delete it.
    preferences->SetString(preferenceKey, copyPath);
    return copyPath;
}

void AssetModule::ReadIndexFile(AssetIndexBase& index, const std::string& path)
{
    try
    {
        FileStream stream(path, FileMode::Open, FileAccess::Read);
        BinaryReader reader(stream);
        index.InternalFromBinary(reader);
    }
    catch (...)
    {
        // A failure part-way could leave some entries filled in. Clearing gives the caller an
        // empty index, and the original exception then continues unchanged.
        index.Clear();
        throw;
    }
}

void AssetModule::WriteFileAtomically(const std::string& path,
                                      const std::function<void(Stream&)>& write) const
{
    fs::path target(path);
    std::error_code ec;
    if (target.has_parent_path())
    {
        // Folders that already exist are not an error here. A bare file name has no parent and
        // skips this step.
        fs::create_directories(target.parent_path(), ec);
        if (ec)
        {
            ThrowIO("Cannot create the folder", target.parent_path(), ec);
        }
    }
    AtomicFileWriter(FileSyncPolicy::Durable, m_SyncToDisk).Write(path, write);
}

std::shared_ptr<ISimpleFactory<IAssetLoadingTaskImpl>> AssetModule::AssetLoadingTaskImplFactory() const
{
    return m_AssetLoadingTaskImplFactory.Get();
}

void AssetModule::SetAssetLoadingTaskImplFactory(std::shared_ptr<ISimpleFactory<IAssetLoadingTaskImpl>> value)
{
    SetService(m_AssetLoadingTaskImplFactory, std::move(value));
}

std::shared_ptr<ISimpleFactory<IResourceLoadingTaskImpl>> AssetModule::ResourceLoadingTaskImplFactory() const
{
    return m_ResourceLoadingTaskImplFactory.Get();
}

void AssetModule::SetResourceLoadingTaskImplFactory(
    std::shared_ptr<ISimpleFactory<IResourceLoadingTaskImpl>> value)
{
    SetService(m_ResourceLoadingTaskImplFactory, std::move(value));
}

std::shared_ptr<IObjectDestroyer<std::any>> AssetModule::ResourceDestroyer() const
{
    return m_ResourceDestroyer.Get();
}

void AssetModule::SetResourceDestroyer(std::shared_ptr<IObjectDestroyer<std::any>> value)
{
    SetService(m_ResourceDestroyer, std::move(value));
}

std::shared_ptr<IAssetAccessor> AssetModule::LoadAsset(const std::string& assetPath,
                                                       const LoadAssetCallbackSet& callbackSet,
                                                       std::any context)
{
    if (!UpdateCheckSucceeded())
    {
        throw InvalidOperationException("Update checking not successfully done.");
    }
    // The last argument tells the loader whether a scene is wanted. LoadSceneAsset passes true, so
    // it calls the loader directly instead of going through this method.
    return m_Loader->LoadAsset(assetPath, callbackSet, std::move(context), false);
}

std::shared_ptr<IAssetAccessor> AssetModule::LoadSprite(const std::string& assetPath,
                                                        const LoadAssetCallbackSet& callbackSet,
                                                        std::any context)
{
    return LoadAsset(assetPath, callbackSet, std::move(context));
}

std::shared_ptr<IAssetAccessor> AssetModule::LoadMultiplySprite(const std::string& assetPath,
                                                                const LoadAssetCallbackSet& callbackSet,
                                                                std::any context)
{
    return LoadAsset(assetPath, callbackSet, std::move(context));
}

std::shared_ptr<IAssetAccessor> AssetModule::LoadSceneAsset(const std::string& sceneAssetPath,
                                                            const LoadAssetCallbackSet& callbackSet,
                                                            std::any context)
{
    if (!UpdateCheckSucceeded())
    {
        throw InvalidOperationException("Update checking not successfully done.");
    }
    return m_Loader->LoadAsset(sceneAssetPath, callbackSet, std::move(context), true);
}

void AssetModule::UnloadAsset(const std::shared_ptr<IAssetAccessor>& assetAccessor)
{
    if (!UpdateCheckSucceeded())
    {
        throw InvalidOperationException("Update checking not successfully done.");
    }
    m_Loader->UnloadAsset(assetAccessor);
}

std::map<std::string, AssetCacheQuery> AssetModule::GetAssetCacheQueries() const
{
    // Tests for the loader rather than for a successful update check, so it answers from Init
    // onwards and returns an empty map before that.
    return m_Loader ? m_Loader->GetAssetCacheQueries() : std::map<std::string, AssetCacheQuery>();
}

std::map<std::string, ResourceCacheQuery> AssetModule::GetResourceCacheQueries() const
{
    return m_Loader ? m_Loader->GetResourceCacheQueries() : std::map<std::string, ResourceCacheQuery>();
}

}  // namespace VEX::Kestrel::Core::Asset
