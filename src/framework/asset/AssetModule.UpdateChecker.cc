// AssetModule::UpdateChecker: root rewrite, remote index download and fail-over, the comparison
// of the three indexes, stale-file deletion and the group summaries.
#include "kestrel/framework/asset/AssetModule.UpdateChecker.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "kestrel/framework/asset/IDownloadModule.h"
#include "kestrel/framework/core/CoreLog.h"
#include "kestrel/framework/core/Crc32.h"
#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/FileStream.h"
#include "kestrel/framework/core/Utility.Text.h"

namespace VEX::Kestrel::Core::Asset
{

namespace fs = std::filesystem;

namespace
{

// Decides which content the device uses, either from the remote index or, with updates disabled,
// from the installer index alone. Run checks its inputs, downloads the remote index if the cached
// one doesn't match, and hands over to CheckUpdate, which also runs when the download succeeds.
// CheckUpdate goes in a fixed order: parse and validate the remote index, take its view into the
// read-write index, save, compare, delete stale files, save again if any were stale. Succeed and
// Fail end a run, and both report through the stored callback set. The indexes and summaries
// belong to the owner module, so later steps rely on the validation done while parsing.
bool SameContent(const ResourceInfo& a, const ResourceInfo& b)
{
    return a.Hash == b.Hash && a.Size == b.Size;
}

// Folds only A to Z and compares all other bytes as they are, so the result doesn't depend on a
// locale. On a file system that ignores case, "Index" and "index" name the same file, which is why
// CheckRemoteIndex needs this.
bool EqualsIgnoringAsciiCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
    {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i)
    {
        char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
        char y = b[i] >= 'A' && b[i] <= 'Z' ? static_cast<char>(b[i] - 'A' + 'a') : b[i];
        if (x != y)
        {
            return false;
        }
    }
    return true;
}

// The references the comparison, the summaries and the dependency build follow must resolve, so
// an inconsistent index fails as a parse failure instead of throwing out of a later step.
std::set<int32_t> CheckGroupIds(const AssetIndexBase& index)
{
    std::set<int32_t> groupIds;
    for (const auto& group : index.ResourceGroupInfos())
    {
        // insert returns false in second when the id is already in the set, which is how a repeat
        // is found. The comparison keeps one summary per id, so two groups with one id would be
        // merged silently.
        if (!groupIds.insert(group->GroupId()).second)
        {
            throw FormatException(
                Utility::Text::Format("Resource group {0} is listed twice.", group->GroupId()));
        }
    }
    return groupIds;
}

// Throws unless each name in the record's depending list has a basic info of its own.
// BuildResourceDependencyData later looks these names up with at, outside any error handling that
// would report them as a parse failure.
void CheckDependings(const AssetIndexBase& index, const std::string& path, const ResourceBasicInfo& basicInfo)
{
    for (const std::string& depending : basicInfo.DependingResourcePaths())
    {
        if (index.ResourceBasicInfos().count(depending) == 0)
        {
            throw KeyNotFoundException(Utility::Text::Format(
                "Resource '{0}' is named as depending on '{1}' but has no basic info.", depending, path));
        }
    }
}

// The lighter check for the installer index. It doesn't compare resources with groups, since the
// installer-only path never looks up the group of a resource.
void CheckGroupsAndDependencies(const AssetIndexBase& index)
{
    // Called for its exception on a repeated id; the returned set isn't needed here.
    CheckGroupIds(index);
    for (const auto& [path, basicInfo] : index.ResourceBasicInfos())
    {
        CheckDependings(index, path, *basicInfo);
    }
}

// to = from, the records shared. A read-write index saved from the same remote index lists the
// same paths in the same order (an index read back keeps its order): then only the records are
// taken over, and the map keeps its nodes and keys.
template <class Map>
void ShareRecords(Map& to, const Map& from)
{
    // Equal sizes and bucket counts only make the same order likely; the key comparison in the
    // loop proves it. Equal sizes also mean that t can't run past its end before f does.
    if (to.size() == from.size() && to.bucket_count() == from.bucket_count())
    {
        auto t = to.begin();
        auto f = from.begin();
        for (; f != from.end() && t->first == f->first; ++t, ++f)
        {
            t->second = f->second;
        }
        if (f == from.end())
        {
            return;
        }
    }
    // Reached also after a mismatch halfway, when some records are already taken over. The full
    // assignment replaces them, so the result is the same as if the loop had not run.
    to = from;
}

// groupOf gets each resource's group id in the order of the index's resource map.
void CheckRemoteIndex(const AssetIndexForRemote& index, std::vector<int32_t>& groupOf)
{
    // Validates each resource before the comparison uses it and notes its group id on the way. The
    // ids are usable only while the resource map stays unchanged, because they are matched to it
    // by position.
    std::set<int32_t> groupIds = CheckGroupIds(index);
    groupOf.clear();
    groupOf.reserve(index.ResourceInfos().size());
    for (const auto& [path, info] : index.ResourceInfos())
    {
        auto basic = index.ResourceBasicInfos().find(path);
        if (basic == index.ResourceBasicInfos().end())
        {
            throw KeyNotFoundException(Utility::Text::Format("Resource '{0}' has no basic info.", path));
        }
        if (groupIds.count(basic->second->GroupId) == 0)
        {
            throw KeyNotFoundException(
                Utility::Text::Format("Resource '{0}' is in resource group {1}, which is not listed.", path,
                                      basic->second->GroupId));
        }
        groupOf.push_back(basic->second->GroupId);
        CheckDependings(index, path, *basic->second);
        // A negative size would spoil the sums. Sizes 100 and -100 would leave a remaining size of
        // 0, and the updater would take the group for up to date with two files still to fetch.
        if (info->Size < 0)
        {
            throw FormatException(Utility::Text::Format("Resource '{0}' has a negative size.", path));
        }
        // The device file of such a resource would be one of the module's own index files.
        if (EqualsIgnoringAsciiCase(path, "index") || EqualsIgnoringAsciiCase(path, "remote_index"))
        {
            throw FormatException(
                Utility::Text::Format("Resource '{0}' would overwrite an index file.", path));
        }
    }
    // Every resource has its own basic info, so equal counts mean every basic info was checked.
    if (index.ResourceBasicInfos().size() != index.ResourceInfos().size())
    {
        for (const auto& [path, basicInfo] : index.ResourceBasicInfos())
        {
            CheckDependings(index, path, *basicInfo);
        }
    }
}

}  // namespace

AssetModule::UpdateChecker::UpdateChecker(AssetModule& owner) : m_Owner(owner)
{
    // The callbacks are built once and copied into the download task. They capture a weak pointer
    // beside this, because the download module may hold them longer than the checker lives.
    std::weak_ptr<char> alive = m_Alive;
    m_OnDownloadSuccess = [this, alive](int taskId, const DownloadTaskInfo&)
    {
        // The lock is tested first, so no member is read through a dangling this. The status and
        // task id tests then drop reports of a finished check or of an earlier attempt.
        if (alive.lock() && Status == UpdateCheckerStatus::Running && taskId == m_DownloadTaskId)
        {
            CheckUpdate();
        }
    };
    m_OnDownloadFailure = [this, alive](int taskId, const DownloadTaskInfo& info, DownloadErrorCode code,
                                        const std::string& message)
    {
        if (alive.lock() && Status == UpdateCheckerStatus::Running && taskId == m_DownloadTaskId)
        {
            OnDownloadFailure(info, code, message);
        }
    };
}

AssetModule::UpdateChecker::~UpdateChecker() = default;

// Takes one of three ways: installer content only, a direct CheckUpdate when the cached index
// matches, or a download whose callbacks continue the check. Exceptions from the setup steps
// return the status to None before they leave.
void AssetModule::UpdateChecker::Run(const AssetIndexRemoteFileInfo* remoteIndexFileInfo,
                                     const UpdateCheckCallbackSet& callbackSet, std::any context)
{
    if (Status != UpdateCheckerStatus::None)
    {
        throw InvalidOperationException("Update checking already run.");
    }
    bool updateIsEnabled = m_Owner.UpdateIsEnabled();
    // Checked before the status changes, so a caller's mistake leaves the check ready to run.
    if (updateIsEnabled && !remoteIndexFileInfo)
    {
        throw InvalidOperationException("Remote index file info is invalid.");
    }
    // The path itself isn't used here. The call comes before the status changes, so if it throws,
    // the check can still be run.
    m_Owner.ReadWritePath();
    // Status, callbacks and context are set before any work, since the installer path and
    // CheckUpdate can report a result before Run returns.
    Status = UpdateCheckerStatus::Running;
    m_CallbackSet = callbackSet;
    m_Context = std::move(context);
    if (!updateIsEnabled)
    {
        UseInstallerResourcesOnly();
        return;
    }
    // Kept as a copy, because the pointer is the caller's and a fail-over after Run has returned
    // still needs the size and CRC-32.
    m_RemoteIndexFileInfo = *remoteIndexFileInfo;
    if (RootUrls().empty())
    {
        ResetStatus();
        throw InvalidOperationException("Root URL for any update server hasn't been set.");
    }
    bool needDownload = false;
    try
    {
        // The results of these three calls are dropped. If one of them throws, it does so here,
        // before the roots are rewritten or a download is started.
        m_Owner.DownloadModule();
        m_Owner.DownloadRetryCount();
        m_Owner.PreferenceStore();
        // The rewrite appends the relative path to the roots in place. Without the flag, a check
        // run again after a failure would append it a second time.
        if (!m_RootUrlsModified)
        {
            RewriteRootUrls();
            m_RootUrlsModified = true;
        }
        needDownload = CheckNeedDownloadRemoteIndex(*remoteIndexFileInfo);
    }
    catch (...)
    {
        ResetStatus();
        throw;
    }
    if (!needDownload)
    {
        // Outside the try block, because the steps of CheckUpdate report through Fail, which
        // resets the status itself.
        CheckUpdate();
        return;
    }
    m_DownloadRetryTimes = 0;
    try
    {
        StartRemoteIndexDownload();
    }
    catch (...)
    {
        ResetStatus();
        throw;
    }
}

// Tests in order of cost: existence, length, then the CRC-32, which has to read the whole file.
bool AssetModule::UpdateChecker::CheckNeedDownloadRemoteIndex(
    const AssetIndexRemoteFileInfo& remoteIndexFileInfo) const
{
    const std::string& path = m_Owner.CachedRemoteIndexPath();
    std::error_code ec;
    // With an error code, is_regular_file returns false instead of throwing, so a path that can't
    // be examined counts as not cached.
    if (!fs::is_regular_file(path, ec))
    {
        return true;
    }
    FileStream stream(path, FileMode::Open, FileAccess::Read);
    if (stream.Length() != remoteIndexFileInfo.FileSize())
    {
        return true;
    }
    return Algorithm::Crc32::Sum(stream) != remoteIndexFileInfo.Crc32();
}

// The rewritten flag, the callbacks and the context are left alone: the roots stay rewritten, and
// the failure paths still report through the callbacks after the reset.
void AssetModule::UpdateChecker::ResetStatus()
{
    Status = UpdateCheckerStatus::None;
    m_RootUrlIndex = 0;
    m_DownloadRetryTimes = 0;
}

void AssetModule::UpdateChecker::RewriteRootUrls()
{
    // The format receives platform and version as one argument. Platform "Android" and version
    // "1.2" fill {0} with "Android/1.2".
    std::string relative = Utility::Text::Format(m_Owner.UpdateRelativePathFormat(),
                                                 m_Owner.RunningPlatform() + "/" + m_Owner.BundleVersion());
    std::vector<Url> rewritten;
    for (const Url& root : m_Owner.m_UpdateServerRootUrls)
    {
        // The root's last path segment stays in front of the relative path; slashes that end the
        // path are not a segment (they would make the reference "//...", a new host).
        std::string path = root.Path();
        while (path.ends_with('/'))
        {
            path.pop_back();
        }
        size_t slash = path.rfind('/');
        std::string reference = slash == std::string::npos ? relative : path.substr(slash) + "/" + relative;
        // Results are gathered in a separate list and moved over the owner's roots at the end, so
        // an exception from one root leaves the old list complete.
        rewritten.push_back(root.Resolve(reference));
    }
    for (size_t i = 0; i < rewritten.size(); ++i)
    {
        CoreLog::Info("RootUrls[" + std::to_string(i) + "] == " + rewritten[i].ToDisplayString());
    }
    m_Owner.m_UpdateServerRootUrls = std::move(rewritten);
}

// Starts the first attempt at the current root. Retries at the same root reuse the stored task;
// only a change of root comes back here, since the URL is then a different one.
void AssetModule::UpdateChecker::StartRemoteIndexDownload()
{
    const AssetIndexRemoteFileInfo& info = *m_RemoteIndexFileInfo;
    // The CRC-32 is written in decimal: 123 gives "index_123.dat". The name thus changes with the
    // advertised content.
    std::string url = m_Owner.UpdateServerFileUrl(static_cast<size_t>(m_RootUrlIndex),
                                                  "index_" + std::to_string(info.Crc32()) + ".dat");
    DownloadCallbackSet callbacks;
    callbacks.OnFailure = m_OnDownloadFailure;
    callbacks.OnSuccess = m_OnDownloadSuccess;
    // The context is empty because a single index download runs at a time and is recognised by its
    // task id.
    m_DownloadTaskInfo.emplace(url, m_Owner.CachedRemoteIndexPath(), info.FileSize(), info.Crc32(), callbacks,
                               std::any());
    m_DownloadTaskId = m_Owner.DownloadModule()->StartDownloading(*m_DownloadTaskInfo);
}

// Retries at one root, then moves to the next with a fresh retry count. With a retry count of 2
// and two roots, each root gets three attempts, so the sixth failure is the one reported.
void AssetModule::UpdateChecker::OnDownloadFailure(const DownloadTaskInfo&, DownloadErrorCode errorCode,
                                                   const std::string& errorMessage)
{
    if (m_DownloadRetryTimes < m_Owner.DownloadRetryCount())
    {
        ++m_DownloadRetryTimes;
        m_DownloadTaskId = m_Owner.DownloadModule()->StartDownloading(*m_DownloadTaskInfo);
        return;
    }
    ++m_RootUrlIndex;
    if (static_cast<size_t>(m_RootUrlIndex) >= RootUrls().size())
    {
        // Reset before reporting, so the status is None again even when the missing callback turns
        // the report into an exception.
        ResetStatus();
        std::string message = Utility::Text::Format(
            "Cannot update remote index file. Error code is '{0}'. Error message is '{1}'.",
            std::string(ToString(errorCode)), errorMessage);
        if (!m_CallbackSet.OnFailure)
        {
            throw InvalidOperationException(message);
        }
        m_CallbackSet.OnFailure(message, m_Context);
        return;
    }
    m_DownloadRetryTimes = 0;
    StartRemoteIndexDownload();
}

// Each step that can fail has already called Fail when it returns false, so this method only has
// to stop. Going on would report a second result for one run.
void AssetModule::UpdateChecker::CheckUpdate()
{
    if (!TryParseRemoteIndexOrFail())
    {
        return;
    }
    CopyInfos();
    // Lets the owner's save report through the same Fail as the steps of this class.
    auto fail = [this](std::exception_ptr error, const std::string& format) { Fail(error, format); };
    if (!m_Owner.TrySaveReadWriteIndexOrFail(fail))
    {
        return;
    }
    // Needs CopyInfos first, because the summaries are created from the read-write index's group
    // list, which must already be the remote one.
    DoThreePartyComparison();
    if (!TryDeleteStaleResources())
    {
        return;
    }
    // Unchanged since the save above when nothing was stale.
    if (!m_ResourcesToDelete.empty() && !m_Owner.TrySaveReadWriteIndexOrFail(fail))
    {
        return;
    }
    Succeed();
}

// Works on a copy made by EnsureIndexCopy and not on the cached file itself. An exception from any
// stage ends in the one outer handler, which reports it as a parse failure.
bool AssetModule::UpdateChecker::TryParseRemoteIndexOrFail()
{
    try
    {
        std::string copyPath;
        {
            FileStream cached(m_Owner.CachedRemoteIndexPath(), FileMode::Open, FileAccess::Read);
            uint32_t crc32 = Algorithm::Crc32::Sum(cached);
            // Computing the checksum has moved the stream to its end; the copy must be made from
            // the start.
            cached.SetPosition(0);
            copyPath = m_Owner.EnsureIndexCopy(cached, crc32, RemoteIndexCopyFileNameFormat,
                                               RemoteIndexPreferenceKey);
        }
        try
        {
            ReadIndexFile(m_Owner.m_RemoteIndex, copyPath);
        }
        catch (...)
        {
            // A copy that cannot be read is made again from the cached file by the next check.
            std::error_code ignored;
            fs::remove(copyPath, ignored);
            throw;
        }
        try
        {
            CheckRemoteIndex(m_Owner.m_RemoteIndex, m_RemoteGroupIds);
        }
        catch (...)
        {
            // An index that read well but failed validation is emptied, so no later code follows
            // its unresolved references.
            m_Owner.m_RemoteIndex.Clear();
            throw;
        }
        return true;
    }
    catch (...)
    {
        Fail(std::current_exception(), "Cannot parse cached remote index file. Inner exception is '{0}'.");
        return false;
    }
}

// Leaves out the resource infos on purpose: those of the read-write index still describe the files
// on the device, and the comparison needs them to tell what must be fetched.
void AssetModule::UpdateChecker::CopyInfos()
{
    AssetIndexForReadWrite& readWrite = m_Owner.m_ReadWriteIndex;
    const AssetIndexForRemote& remote = m_Owner.m_RemoteIndex;
    ShareRecords(readWrite.AssetInfos(), remote.AssetInfos());
    readWrite.ResourceGroupInfos() = remote.ResourceGroupInfos();
    ShareRecords(readWrite.ResourceBasicInfos(), remote.ResourceBasicInfos());
}

// Marks stale read-write files, then sums what each group still needs. For a group with a 100-byte
// file that the installer has and a 40-byte file found nowhere with the same content, the total is
// 140 and the remaining size 40.
void AssetModule::UpdateChecker::DoThreePartyComparison()
{
    const ResourceInfoMap& installer = m_Owner.m_InstallerIndex.ResourceInfos();
    const ResourceInfoMap& remote = m_Owner.m_RemoteIndex.ResourceInfos();
    const ResourceInfoMap& readWrite = m_Owner.m_ReadWriteIndex.ResourceInfos();
    ResourceGroupUpdateSummaryMap& summaries = m_Owner.ResourceGroupUpdateSummaries;
    // A check retried after a failure starts from nothing.
    m_ResourcesToDelete.clear();
    summaries.clear();

    for (const auto& [path, info] : readWrite)
    {
        auto remoteIt = remote.find(path);
        if (remoteIt == remote.end())
        {
            m_ResourcesToDelete.insert(path);
            continue;
        }
        // When the installer already has the remote content, the read-write file is redundant and
        // goes, even if it is current itself.
        auto installerIt = installer.find(path);
        if (installerIt != installer.end() && SameContent(*installerIt->second, *remoteIt->second))
        {
            m_ResourcesToDelete.insert(path);
        }
    }
    // Each group's files to fetch are gathered, then sorted and added to its map in key order:
    // far cheaper than one tree insertion each.
    struct GroupWork
    {
        // A plain pointer is enough: the summary is owned by the owner's map, which outlives this
        // local work.
        ResourceGroupUpdateSummary* summary;
        std::vector<std::pair<std::string, int64_t>> toFetch;
    };
    std::map<int32_t, GroupWork> work;
    for (const auto& group : m_Owner.m_ReadWriteIndex.ResourceGroupInfos())
    {
        auto [it, added] =
            summaries.emplace(group->GroupId(), std::make_shared<ResourceGroupUpdateSummary>());
        work.emplace(group->GroupId(), GroupWork{it->second.get(), {}});
    }
    // The parse looked every resource's group up already, in this same order.
    size_t position = 0;
    for (const auto& [path, info] : remote)
    {
        // Both at calls hold because the parse stored one id per remote resource and checked that
        // each id is listed.
        GroupWork& group = work.at(m_RemoteGroupIds.at(position++));
        group.summary->m_TotalSize += info->Size;
        auto installerIt = installer.find(path);
        if (installerIt != installer.end() && SameContent(*installerIt->second, *info))
        {
            continue;
        }
        // A read-write file with other content is fetched again but not marked stale. It stays
        // listed until the download replaces it.
        auto readWriteIt = readWrite.find(path);
        if (readWriteIt != readWrite.end() && SameContent(*readWriteIt->second, *info))
        {
            continue;
        }
        group.toFetch.emplace_back(path, info->Size);
        group.summary->m_RemainingSize += info->Size;
    }
    for (auto& [groupId, group] : work)
    {
        std::sort(group.toFetch.begin(), group.toFetch.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        ResourceGroupUpdateSummary::Map& toFetch = group.summary->m_ResourcePathToSizeMap;
        for (auto& [path, size] : group.toFetch)
        {
            // The paths arrive sorted, so each belongs at the end and the hint spares the search.
            // They can be moved out because the work list is dropped afterwards.
            toFetch.emplace_hint(toFetch.end(), std::move(path), size);
        }
    }
}

// Deletes the file first and its index entry second. If a deletion throws, the entry is still
// there, and the next check finds the file stale again.
bool AssetModule::UpdateChecker::TryDeleteStaleResources()
{
    try
    {
        std::optional<std::string> tempExtension = m_Owner.DownloadTempExtension();
        ResourceInfoMap& readWrite = m_Owner.m_ReadWriteIndex.ResourceInfos();
        for (const std::string& path : m_ResourcesToDelete)
        {
            std::string file = m_Owner.ResourceFilePath(path);
            m_Owner.DeleteOwnedFile(file);
            // A partial download of the resource would otherwise stay behind for good.
            if (tempExtension)
            {
                m_Owner.DeleteOwnedFile(file + *tempExtension);
            }
            // Erasing here is allowed during the loop, because the loop runs over the separate set
            // of paths to delete.
            readWrite.erase(path);
        }
        return true;
    }
    catch (...)
    {
        Fail(std::current_exception(), "Cannot delete stale resources. Inner exception is '{0}'.");
        return false;
    }
}

void AssetModule::UpdateChecker::UseInstallerResourcesOnly()
{
    auto fail = [this](std::exception_ptr error, const std::string& format) { Fail(error, format); };
    const AssetIndexForInstaller& installer = m_Owner.m_InstallerIndex;
    try
    {
        // Checked before the read-write folder is cleaned, so a broken installer index fails the
        // check without costing any files on the device.
        CheckGroupsAndDependencies(installer);
    }
    catch (...)
    {
        Fail(std::current_exception(),
             "Cannot parse the index file in the installer path. Inner exception is '{0}'.");
        return;
    }
    if (!m_Owner.TryCleanUpReadWritePathOrFail(fail))
    {
        return;
    }
    AssetIndexForReadWrite& readWrite = m_Owner.m_ReadWriteIndex;
    // The resource infos stay empty after this, as no file is expected in the read-write folder.
    // The groups, assets and basic infos are then filled from the installer.
    readWrite.Clear();
    ResourceGroupUpdateSummaryMap& summaries = m_Owner.ResourceGroupUpdateSummaries;
    summaries.clear();
    for (const auto& group : installer.ResourceGroupInfos())
    {
        readWrite.ResourceGroupInfos().push_back(group);
        // Nothing is added to these summaries, so the groups have nothing to fetch.
        summaries.emplace(group->GroupId(), std::make_shared<ResourceGroupUpdateSummary>());
    }
    readWrite.AssetInfos() = installer.AssetInfos();
    readWrite.ResourceBasicInfos() = installer.ResourceBasicInfos();
    if (!m_Owner.TrySaveReadWriteIndexOrFail(fail))
    {
        return;
    }
    Succeed();
}

// Turns the stored relation round. If "a" lists "b" as depending on it, "b" gets "a" among its
// dependencies. The at call holds because the parse checked each listed name.
void AssetModule::UpdateChecker::BuildResourceDependencyData()
{
    ResourceBasicInfoMap& basicInfos = m_Owner.m_ReadWriteIndex.ResourceBasicInfos();
    for (const auto& [path, basicInfo] : basicInfos)
    {
        for (const std::string& depending : basicInfo->DependingResourcePaths())
        {
            basicInfos.at(depending)->DependencyResourcePaths().insert(path);
        }
    }
}

// The dependency data and the status come before the callback, so code run by the callback finds
// the check complete.
void AssetModule::UpdateChecker::Succeed()
{
    BuildResourceDependencyData();
    Status = UpdateCheckerStatus::Success;
    if (m_CallbackSet.OnSuccess)
    {
        m_CallbackSet.OnSuccess(m_Context);
    }
}

// Resets before reporting, so the check can be run again whichever way the error leaves. Without a
// failure callback the error is thrown, wrapped, and may surface from Run or from a download
// callback.
void AssetModule::UpdateChecker::Fail(std::exception_ptr error, const std::string& format)
{
    ResetStatus();
    if (!m_CallbackSet.OnFailure)
    {
        throw Exception("", error);
    }
    m_CallbackSet.OnFailure(Utility::Text::Format(format, ErrorDescription(error)), m_Context);
}

}  // namespace VEX::Kestrel::Core::Asset
