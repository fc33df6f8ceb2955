// GameUtility: Lua messaging, sort orders, confined file helpers, device and clock queries.
#include "game/GameUtility.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <system_error>
#include <utility>

#include "engine/device/Application.h"
#include "engine/device/Input.h"
#include "engine/device/PlayerPrefs.h"
#include "engine/device/Screen.h"
#include "engine/device/SystemInfo.h"
#include "engine/object/Debug.h"
#include "engine/object/GlobalState.h"
#include "engine/object/Time.h"
#include "framework/core/AtomicFileWriter.h"
#include "framework/core/Exceptions.h"
#include "framework/core/SafePath.h"
#include "framework/core/SaturatingCast.h"
#include "framework/core/Stream.h"
#include "framework/core/engine/Log.h"
#include "online/SdkManager.h"
#include "platform/JavaBridge.h"
#include "ui/UIOrder.h"

namespace fs = std::filesystem;

using VEX::Kestrel::Core::ArgumentException;
using VEX::Kestrel::Core::ArgumentOutOfRangeException;
using VEX::Kestrel::Core::DirectoryNotFoundException;
using VEX::Kestrel::Core::IOException;
using VEX::Kestrel::Engine::Log;

namespace
{

constexpr const char* kSdkCommonClass = "com/tarnwick/velbrook/QmSDKCommon";
constexpr const char* kNotchHelperClass = "com/qm/notchscreenfit/NotchScreenHelper";
constexpr const char* kUnityPlayerClass = "com/unity3d/player/UnityPlayer";
constexpr const char* kProcessClass = "android/os/Process";
// Intent.FLAG_ACTIVITY_NEW_TASK | Intent.FLAG_ACTIVITY_CLEAR_TASK.
constexpr int32_t kNewTaskClearTask = 0x10008000;

// The object a Java call answered; null for a Java null (the next call on it throws).
std::shared_ptr<Platform::JavaObject> JavaObjectOf(const Platform::JavaValue& value)
{
    const auto* object = std::get_if<std::shared_ptr<Platform::JavaObject>>(&value);
    return object ? *object : nullptr;
}

std::shared_ptr<Platform::JavaObject> CurrentActivity()
{
    return JavaObjectOf(
        Platform::JavaBridge::GetStatic(kUnityPlayerClass, "currentActivity", Platform::JavaType::Object));
}

// ---- Numbers ----

// ---- Paths ----

std::string Quoted(const fs::path& path)
{
    return "'" + path.string() + "'";
}

[[noreturn]] void ThrowIO(const std::string& what, const fs::path& path, int error)
{
    throw IOException(what + " " + Quoted(path) + ": " + std::strerror(error) + ".");
}

[[noreturn]] void ThrowIO(const std::string& what, const fs::path& path, const std::error_code& ec)
{
    throw IOException(what + " " + Quoted(path) + ": " + ec.message() + ".");
}

// The folders Lua may change files in, with their symbolic links resolved.
std::vector<fs::path> WritableRoots()
{
    std::vector<fs::path> roots;
    for (const std::string& root :
         {::Engine::Application::persistentDataPath(), ::Engine::Application::temporaryCachePath()})
    {
        std::error_code ec;
        if (root.empty())
        {
            continue;
        }
        fs::path resolved = fs::weakly_canonical(fs::absolute(root), ec);
        if (!ec)
        {
            roots.push_back(std::move(resolved));
        }
    }
    return roots;
}

// The path a changing helper may act on: absolute and normal, with the links above its last
// component resolved (the last one is never followed, so a link is changed as a link). Anything
// not at or below the persistent-data or temporary-cache folder is refused.
fs::path ConfinedPath(const std::string& path, const char* paramName)
{
    if (path.find('\0') != std::string::npos)
    {
        throw ArgumentException("Null character in path.", paramName);
    }
    std::error_code ec;
    fs::path normal = fs::absolute(fs::path(path), ec).lexically_normal();
    if (ec)
    {
        throw ArgumentException("The path '" + path + "' cannot be resolved: " + ec.message() + ".",
                                paramName);
    }
    if (!normal.has_filename() && normal.has_relative_path())
    {
        normal = normal.parent_path();
    }
    fs::path resolved = fs::weakly_canonical(normal.parent_path(), ec) / normal.filename();
    if (ec)
    {
        throw ArgumentException("The path '" + path + "' cannot be resolved: " + ec.message() + ".",
                                paramName);
    }
    for (const fs::path& root : WritableRoots())
    {
        if (VEX::Kestrel::Core::SafePath::IsAtOrBelow(resolved, root))
        {
            return resolved;
        }
        // The folder itself, also when it is reached through a link.
        if (fs::weakly_canonical(normal, ec) == root && !ec)
        {
            return root;
        }
    }
    throw ArgumentException("The path '" + path + "' is outside the app's data and cache folders.",
                            paramName);
}

// File.Exists: a regular file, following links.
bool IsFile(const fs::path& path)
{
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

bool IsDirectory(const fs::path& path)
{
    std::error_code ec;
    return fs::is_directory(path, ec);
}

// Clears "read-only": the owner may read and write (and list, for a folder). Links are left alone.
void MakeOwnerWritable(const fs::path& path, const fs::file_status& status)
{
    const fs::perms wanted = fs::is_directory(status)
                                 ? fs::perms::owner_read | fs::perms::owner_write | fs::perms::owner_exec
                                 : fs::perms::owner_read | fs::perms::owner_write;
    if (fs::is_symlink(status) || (status.permissions() & wanted) == wanted)
    {
        return;
    }
    std::error_code ec;
    fs::permissions(path, wanted, fs::perm_options::add, ec);
    if (ec)
    {
        ThrowIO("Cannot reset the attributes of", path, ec);
    }
}

void RemoveEntry(const fs::path& path)
{
    std::error_code ec;
    fs::remove(path, ec);
    if (ec)
    {
        ThrowIO("Cannot delete", path, ec);
    }
}

// Files first, then sub-folders, then the folder. A link (to a file or a folder) is an entry that
// is removed itself, never followed.
void DeleteTree(const fs::path& folder)
{
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(folder, ec);
    if (ec || !fs::exists(status))
    {
        throw DirectoryNotFoundException("Could not find a part of the path " + Quoted(folder) + ".");
    }
    if (fs::is_symlink(status))
    {
        RemoveEntry(folder);
        return;
    }
    if (!fs::is_directory(status))
    {
        throw IOException("The directory name is invalid: " + Quoted(folder) + ".");
    }
    MakeOwnerWritable(folder, status);
    std::vector<fs::path> folders;
    std::vector<std::pair<fs::path, fs::file_status>> files;
    fs::directory_iterator it(folder, ec);
    if (ec)
    {
        ThrowIO("Cannot list", folder, ec);
    }
    for (; it != fs::directory_iterator(); it.increment(ec))
    {
        if (ec)
        {
            ThrowIO("Cannot list", folder, ec);
        }
        const fs::file_status entry = it->symlink_status(ec);
        if (ec)
        {
            ThrowIO("Cannot read", it->path(), ec);
        }
        if (fs::is_directory(entry))
        {
            folders.push_back(it->path());
        }
        else
        {
            files.emplace_back(it->path(), entry);
        }
    }
    if (ec)
    {
        ThrowIO("Cannot list", folder, ec);
    }
    for (const auto& [file, fileStatus] : files)
    {
        MakeOwnerWritable(file, fileStatus);
        RemoveEntry(file);
    }
    for (const fs::path& sub : folders)
    {
        DeleteTree(sub);
    }
    RemoveEntry(folder);
}

void CreateFolders(const fs::path& folder)
{
    if (folder.empty())
    {
        return;
    }
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec)
    {
        ThrowIO("Cannot create the folder", folder, ec);
    }
}

class FileDescriptor
{
public:
    explicit FileDescriptor(int fd) : m_Fd(fd) {}
    ~FileDescriptor()
    {
        if (m_Fd >= 0)
        {
            ::close(m_Fd);
        }
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int Get() const { return m_Fd; }

private:
    int m_Fd;
};

// Lua's files are saved state: durable.
const VEX::Kestrel::Core::AtomicFileWriter& Writer()
{
    static const VEX::Kestrel::Core::AtomicFileWriter writer(VEX::Kestrel::Core::FileSyncPolicy::Durable);
    return writer;
}

void ReplaceWithBytes(const fs::path& target, std::span<const uint8_t> bytes)
{
    Writer().Write(target.string(), bytes);
}

// A copy of source's content, read block by block, replaces target.
void ReplaceWithCopy(const fs::path& source, const fs::path& target)
{
    FileDescriptor in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.Get() < 0)
    {
        ThrowIO("Cannot open", source, errno);
    }
    Writer().Write(target.string(),
                   [&](VEX::Kestrel::Core::Stream& out)
                   {
                       std::vector<uint8_t> buffer(64 * 1024);
                       for (;;)
                       {
                           const ssize_t n = ::read(in.Get(), buffer.data(), buffer.size());
                           if (n < 0)
                           {
                               if (errno == EINTR)
                               {
                                   continue;
                               }
                               ThrowIO("Cannot read", source, errno);
                           }
                           if (n == 0)
                           {
                               return;
                           }
                           out.Write(buffer.data(), static_cast<int>(n));
                       }
                   });
}

// Renamed in place when both are on one file system, else copied and the source deleted once the
// copy is in place.
void MoveFile(const fs::path& source, const fs::path& dest)
{
    struct stat from
    {
    };
    struct stat to
    {
    };
    if (::stat(source.c_str(), &from) != 0)
    {
        ThrowIO("Cannot read", source, errno);
    }
    if (::stat(dest.parent_path().c_str(), &to) != 0)
    {
        ThrowIO("Cannot move " + Quoted(source) + " to", dest, errno);
    }
    if (from.st_dev != to.st_dev)
    {
        ReplaceWithCopy(source, dest);
        RemoveEntry(source);
        return;
    }
    Writer().SyncFile(source.string());
    Writer().MoveIntoPlace(source.string(), dest.string());
}

std::vector<uint8_t> ReadWhole(const fs::path& path)
{
    FileDescriptor in(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.Get() < 0)
    {
        ThrowIO("Cannot open", path, errno);
    }
    std::vector<uint8_t> content;
    struct stat info
    {
    };
    if (::fstat(in.Get(), &info) == 0 && info.st_size > 0)
    {
        content.reserve(static_cast<size_t>(info.st_size));
    }
    uint8_t buffer[64 * 1024];
    for (;;)
    {
        const ssize_t n = ::read(in.Get(), buffer, sizeof buffer);
        if (n < 0)
        {
            if (errno == EINTR)
            {
                continue;
            }
            ThrowIO("Cannot read", path, errno);
        }
        if (n == 0)
        {
            return content;
        }
        content.insert(content.end(), buffer, buffer + n);
    }
}

// UTF-8 text without its byte-order mark.
std::string TextOf(const std::vector<uint8_t>& bytes)
{
    std::string text(bytes.begin(), bytes.end());
    if (text.starts_with("\xEF\xBB\xBF"))
    {
        text.erase(0, 3);
    }
    return text;
}

// Lines ended by "\r\n", "\n" or "\r"; a final line break ends the last line.
std::vector<std::string> LinesOf(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '\n' || text[i] == '\r')
        {
            lines.push_back(text.substr(start, i - start));
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            {
                ++i;
            }
            start = i + 1;
        }
    }
    if (start < text.size())
    {
        lines.push_back(text.substr(start));
    }
    return lines;
}

// "*" any run of characters, "?" one character; "*.*" matches every name.
bool MatchesPattern(std::string_view name, std::string_view pattern)
{
    if (pattern == "*.*")
    {
        pattern = "*";
    }
    size_t n = 0;
    size_t p = 0;
    size_t starAt = std::string_view::npos;
    size_t resumeAt = 0;
    while (n < name.size())
    {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n]))
        {
            ++n;
            ++p;
        }
        else if (p < pattern.size() && pattern[p] == '*')
        {
            starAt = p++;
            resumeAt = n;
        }
        else if (starAt != std::string_view::npos)
        {
            p = starAt + 1;
            n = ++resumeAt;
        }
        else
        {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
    {
        ++p;
    }
    return p == pattern.size();
}

// Every entry below folder at all levels (links to folders listed, not entered), sorted.
template <class Keep>
std::vector<std::string> ListBelow(const std::string& folder, Keep&& keep)
{
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
    {
        throw DirectoryNotFoundException("Could not find a part of the path '" + folder + "'.");
    }
    std::vector<std::string> found;
    fs::recursive_directory_iterator it(folder, fs::directory_options::none, ec);
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
    {
        if (keep(*it))
        {
            found.push_back(it->path().string());
        }
    }
    if (ec)
    {
        ThrowIO("Cannot list", folder, ec);
    }
    std::sort(found.begin(), found.end());
    return found;
}

std::vector<std::string> FilesBelow(const std::string& folder)
{
    return ListBelow(folder,
                     [](const fs::directory_entry& entry)
                     {
                         std::error_code ec;
                         return entry.is_regular_file(ec);
                     });
}

// ---- The "Safe" operations ----

// op(), or fallback after logging format with the path and the error's message.
template <class R, class Op>
R Safely(const char* format, const std::string& path, R fallback, Op&& op)
{
    try
    {
        return op();
    }
    catch (const std::exception& e)
    {
        Log::ErrorFormat(format, path, e.what());
        return fallback;
    }
}

std::span<const uint8_t> BytesOf(const std::string& text)
{
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

bool WriteConfined(const std::string& outFile, std::span<const uint8_t> bytes)
{
    const fs::path target = ConfinedPath(outFile, "outFile");
    CreateFolders(target.parent_path());
    ReplaceWithBytes(target, bytes);
    return true;
}

// ---- Time zone ----

// The C library's zone after reading TZ again.
struct LocalZone
{
    std::string standardName;
    std::string daylightName;
    int baseOffsetMinutes;
};

LocalZone ReadLocalZone()
{
    ::tzset();
    // timezone counts seconds west of UTC, of standard time.
    const long west = ::timezone;
    return LocalZone{::tzname[0] ? ::tzname[0] : "", ::tzname[1] ? ::tzname[1] : "",
                     static_cast<int>(-west / 60)};
}

std::string DisplayNameOf(const LocalZone& zone)
{
    if (zone.baseOffsetMinutes == 0)
    {
        return "(UTC) " + zone.standardName;
    }
    const int minutes = std::abs(zone.baseOffsetMinutes);
    char text[16];
    std::snprintf(text, sizeof text, "%c%02d:%02d", zone.baseOffsetMinutes < 0 ? '-' : '+', minutes / 60,
                  minutes % 60);
    return "(UTC" + std::string(text) + ") " + zone.standardName;
}

bool TouchHasPhase(int index, ::Engine::TouchPhase phase)
{
    if (index < 0)
    {
        throw ArgumentOutOfRangeException("index", "Must be non-negative.");
    }
    return index < ::Engine::Input::touchCount() && ::Engine::Input::GetTouch(index).phase == phase;
}

}  // namespace

// ---- Messages between the car scene and Lua ----

namespace
{

// Lua's flag as at start; the callback is CarSceneMessages', which resets it.
[[maybe_unused]] const bool s_Joined =
    ::Engine::GlobalState::Join([] { GameUtility::CheckAudioTrack = true; });

}  // namespace

void GameUtility::SendMessageToLuaCarView(const std::string& name)
{
    CarSceneMessages::SendMessageToLuaCarView(name);
}

void GameUtility::SendMessageToLuaView(const std::string& name, const std::string& direction)
{
    CarSceneMessages::SendMessageToLuaView(name, direction);
}

void GameUtility::SendMessageToLuaView(const std::string& name, const char* direction)
{
    CarSceneMessages::SendMessageToLuaView(name, direction);
}

void GameUtility::SendMessageToLuaView(const std::string& name, bool direction)
{
    CarSceneMessages::SendMessageToLuaView(name, direction);
}

void GameUtility::SendMessageToLuaView(const std::string& name, int direction)
{
    CarSceneMessages::SendMessageToLuaView(name, direction);
}

void GameUtility::DoCleanCarCallBack(float progress)
{
    CarSceneMessages::DoCleanCarCallBack(progress);
}

void GameUtility::SendMessageToCar(const std::string& name)
{
    CarSceneMessages::SendMessageToCar(name);
}

void GameUtility::SendMessageToCSteal(const std::string& name)
{
    CarSceneMessages::SendMessageToCSteal(name);
}

void GameUtility::SendMessageToCar(const std::string& name, int type)
{
    CarSceneMessages::SendMessageToCar(name, type);
}

void GameUtility::SendDataToCar(const std::string& name, const std::string& damageInfo)
{
    CarSceneMessages::SendDataToCar(name, damageInfo);
}

void GameUtility::LoadLuaScriptsByPath(const std::string& LuaFileListFileName,
                                       std::function<void()> onSuccess,
                                       std::function<void(const std::string&)> onFailure)
{
    CarSceneMessages::LoadLuaScriptsByPath(LuaFileListFileName, std::move(onSuccess), std::move(onFailure));
}

// ---- UI sort order ----

int GameUtility::GetUIOrder(::Engine::GameObject* obj)
{
    return UIOrder::GetUIOrder(obj);
}

void GameUtility::SetUIOrder(::Engine::GameObject* obj, int order, bool force)
{
    UIOrder::SetUIOrder(obj, order, force);
}

void GameUtility::ClearUIOrder(::Engine::GameObject* obj)
{
    UIOrder::ClearUIOrder(obj);
}

void GameUtility::ResetUIOrder(::Engine::GameObject* obj, int order)
{
    UIOrder::ResetUIOrder(obj, order);
}

// ---- Files and paths ----

std::string GameUtility::FormatToEnginePath(const std::string& path)
{
    std::string result = path;
    std::replace(result.begin(), result.end(), '\\', '/');
    return result;
}

std::string GameUtility::FormatToSysFilePath(const std::string& path)
{
    std::string result = path;
    std::replace(result.begin(), result.end(), '/', '\\');
    return result;
}

std::optional<std::string> GameUtility::FullPathToAssetPath(const std::string& full_path)
{
    const std::string path = FormatToEnginePath(full_path);
    const std::string dataPath = ::Engine::Application::dataPath();
    if (dataPath.empty() || !path.starts_with(dataPath))
    {
        return std::nullopt;
    }
    return std::string(AssetsFolderName) + path.substr(dataPath.size());
}

std::optional<std::string> GameUtility::AssetPath2FullPath(const std::string& assetPath)
{
    const std::string dataPath = ::Engine::Application::dataPath();
    // "/Assets": the folder's name and its separator.
    constexpr size_t kFolderPart = 7;
    if (!assetPath.starts_with("Assets/") || dataPath.size() < kFolderPart)
    {
        return std::nullopt;
    }
    return (fs::path(dataPath.substr(0, dataPath.size() - kFolderPart)) / assetPath).string();
}

std::string GameUtility::GetFileExtension(const std::string& path)
{
    const size_t dot = path.rfind('.');
    const size_t separator = path.find_last_of("/\\");
    if (dot == std::string::npos || (separator != std::string::npos && dot < separator) ||
        dot + 1 == path.size())
    {
        return {};
    }
    std::string extension = path.substr(dot);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c)
                   { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
    return extension;
}

std::optional<std::vector<std::string>> GameUtility::GetSpecifyFilesInFolder(
    const std::string& path, const std::optional<std::vector<std::string>>& extensions, bool exclude)
{
    if (path.empty())
    {
        return std::nullopt;
    }
    std::vector<std::string> files = FilesBelow(path);
    if (!extensions)
    {
        return files;
    }
    std::erase_if(files,
                  [&](const std::string& file)
                  {
                      const std::string extension = GetFileExtension(file);
                      const bool listed =
                          std::find(extensions->begin(), extensions->end(), extension) != extensions->end();
                      return listed == exclude;
                  });
    return files;
}

std::optional<std::vector<std::string>> GameUtility::GetSpecifyFilesInFolder(const std::string& path,
                                                                             const std::string& pattern)
{
    if (path.empty())
    {
        return std::nullopt;
    }
    return ListBelow(path,
                     [&](const fs::directory_entry& entry)
                     {
                         std::error_code ec;
                         return entry.is_regular_file(ec) &&
                                MatchesPattern(entry.path().filename().string(), pattern);
                     });
}

std::vector<std::string> GameUtility::GetAllFilesInFolder(const std::string& path)
{
    return FilesBelow(path);
}

std::vector<std::string> GameUtility::GetAllDirsInFolder(const std::string& path)
{
    return ListBelow(path,
                     [](const fs::directory_entry& entry)
                     {
                         std::error_code ec;
                         return entry.is_directory(ec);
                     });
}

void GameUtility::CheckFileAndCreateDirWhenNeeded(const std::string& filePath)
{
    if (filePath.empty())
    {
        return;
    }
    CreateFolders(ConfinedPath(filePath, "filePath").parent_path());
}

void GameUtility::CheckDirAndCreateWhenNeeded(const std::string& folderPath)
{
    if (folderPath.empty())
    {
        return;
    }
    CreateFolders(ConfinedPath(folderPath, "folderPath"));
}

void GameUtility::DeleteDirectory(const std::string& dirPath)
{
    DeleteTree(ConfinedPath(dirPath, "dirPath"));
}

bool GameUtility::SafeWriteAllBytes(const std::string& outFile, std::span<const uint8_t> outBytes)
{
    return !outFile.empty() && Safely("SafeWriteAllBytes failed! path = {0} with err = {1}", outFile, false,
                                      [&] { return WriteConfined(outFile, outBytes); });
}

bool GameUtility::SafeWriteAllLines(const std::string& outFile, const std::vector<std::string>& outLines)
{
    return !outFile.empty() && Safely("SafeWriteAllLines failed! path = {0} with err = {1}", outFile, false,
                                      [&]
                                      {
                                          std::string text;
                                          for (const std::string& line : outLines)
                                          {
                                              text += line;
                                              text += '\n';
                                          }
                                          return WriteConfined(outFile, BytesOf(text));
                                      });
}

bool GameUtility::SafeWriteAllText(const std::string& outFile, const std::string& text)
{
    return !outFile.empty() && Safely("SafeWriteAllText failed! path = {0} with err = {1}", outFile, false,
                                      [&] { return WriteConfined(outFile, BytesOf(text)); });
}

std::optional<std::vector<uint8_t>> GameUtility::SafeReadAllBytes(const std::string& inFile)
{
    if (inFile.empty() || !IsFile(inFile))
    {
        return std::nullopt;
    }
    return Safely<std::optional<std::vector<uint8_t>>>("SafeReadAllBytes failed! path = {0} with err = {1}",
                                                       inFile, std::nullopt,
                                                       [&] { return ReadWhole(inFile); });
}

std::optional<std::vector<std::string>> GameUtility::SafeReadAllLines(const std::string& inFile)
{
    if (inFile.empty() || !IsFile(inFile))
    {
        return std::nullopt;
    }
    return Safely<std::optional<std::vector<std::string>>>(
        "SafeReadAllLines failed! path = {0} with err = {1}", inFile, std::nullopt,
        [&] { return LinesOf(TextOf(ReadWhole(inFile))); });
}

std::optional<std::string> GameUtility::SafeReadAllText(const std::string& inFile)
{
    if (inFile.empty() || !IsFile(inFile))
    {
        return std::nullopt;
    }
    return Safely<std::optional<std::string>>("SafeReadAllText failed! path = {0} with err = {1}", inFile,
                                              std::nullopt, [&] { return TextOf(ReadWhole(inFile)); });
}

bool GameUtility::SafeClearDir(const std::string& folderPath)
{
    return !folderPath.empty() && Safely("SafeClearDir failed! path = {0} with err = {1}", folderPath, false,
                                         [&]
                                         {
                                             const fs::path folder = ConfinedPath(folderPath, "folderPath");
                                             if (IsDirectory(folder))
                                             {
                                                 DeleteTree(folder);
                                             }
                                             CreateFolders(folder);
                                             return true;
                                         });
}

bool GameUtility::SafeDeleteDir(const std::string& folderPath)
{
    return folderPath.empty() || Safely("SafeDeleteDir failed! path = {0} with err: {1}", folderPath, false,
                                        [&]
                                        {
                                            const fs::path folder = ConfinedPath(folderPath, "folderPath");
                                            if (IsDirectory(folder))
                                            {
                                                DeleteTree(folder);
                                            }
                                            return true;
                                        });
}

bool GameUtility::SafeDeleteFile(const std::string& filePath)
{
    return filePath.empty() || Safely("SafeDeleteFile failed! path = {0} with err: {1}", filePath, false,
                                      [&]
                                      {
                                          const fs::path file = ConfinedPath(filePath, "filePath");
                                          if (IsFile(file))
                                          {
                                              RemoveEntry(file);
                                          }
                                          return true;
                                      });
}

bool GameUtility::SafeRenameFile(const std::string& sourceFileName, const std::string& destFileName)
{
    if (sourceFileName.empty())
    {
        return false;
    }
    return Safely("SafeRenameFile failed! path = {0} with err: {1}", sourceFileName, false,
                  [&]
                  {
                      const fs::path source = ConfinedPath(sourceFileName, "sourceFileName");
                      const fs::path dest = ConfinedPath(destFileName, "destFileName");
                      if (!IsFile(source))
                      {
                          return false;
                      }
                      MoveFile(source, dest);
                      return true;
                  });
}

bool GameUtility::SafeCopyFile(const std::string& fromFile, const std::string& toFile)
{
    if (fromFile.empty())
    {
        return false;
    }
    try
    {
        const fs::path dest = ConfinedPath(toFile, "toFile");
        if (!IsFile(fromFile))
        {
            return false;
        }
        CreateFolders(dest.parent_path());
        ReplaceWithCopy(fromFile, dest);
        return true;
    }
    catch (const std::exception& e)
    {
        Log::ErrorFormat("SafeCopyFile failed! formFile = {0}, toFile = {1}, with err = {2}", fromFile,
                         toFile, e.what());
        return false;
    }
}

// ---- Device, time and touch queries ----

int GameUtility::GetBaseUtcOffset()
{
    // Truncated towards zero: -3:30 gives -3.
    return ReadLocalZone().baseOffsetMinutes / 60;
}

std::string GameUtility::GetTimeZoneStandName()
{
    return ReadLocalZone().standardName;
}

std::string GameUtility::GetTimeZoneDisplayName()
{
    return DisplayNameOf(ReadLocalZone());
}

GameUtility::TimeZoneInfo GameUtility::GetTimeZoneInfo()
{
    const LocalZone zone = ReadLocalZone();
    return TimeZoneInfo{zone.standardName, zone.daylightName, DisplayNameOf(zone), zone.baseOffsetMinutes};
}

bool GameUtility::IsConnectToWifi()
{
    return ::Engine::Application::internetReachability() ==
           ::Engine::NetworkReachability::ReachableViaLocalAreaNetwork;
}

bool GameUtility::IsOffline()
{
    return ::Engine::Application::internetReachability() == ::Engine::NetworkReachability::NotReachable;
}

bool GameUtility::Is64BitOperatingSystem()
{
    return ::Engine::SystemInfo::is64BitOperatingSystem();
}

std::string GameUtility::GetDeviceType()
{
    switch (::Engine::SystemInfo::deviceType())
    {
        case ::Engine::DeviceType::Handheld:
            return CheckIsTablet() ? "pad" : "phone";
        case ::Engine::DeviceType::Console:
            return "console";
        case ::Engine::DeviceType::Desktop:
            return "pc";
        default:
            return "unknown";
    }
}

bool GameUtility::CheckIsTablet()
{
    const double dpi = ::Engine::Screen::dpi();
    // An unknown density says nothing about the size.
    if (!(dpi > 0) || !std::isfinite(dpi))
    {
        return false;
    }
    const double width = ::Engine::Screen::width();
    const double height = ::Engine::Screen::height();
    return std::sqrt(width * width + height * height) / dpi >= 7.0;
}

int64_t GameUtility::GetTimeMSFromGameStart()
{
    return VEX::Kestrel::Core::SaturatingCast<int64_t>(::Engine::Time::time() * 1000.0);
}

int64_t GameUtility::GetRealTimeMSFromGameStart()
{
    return VEX::Kestrel::Core::SaturatingCast<int64_t>(::Engine::Time::realtimeSinceStartup() * 1000.0);
}

bool GameUtility::IsTouchBegan(int index)
{
    return TouchHasPhase(index, ::Engine::TouchPhase::Began);
}

bool GameUtility::IsTouchMoved(int index)
{
    return TouchHasPhase(index, ::Engine::TouchPhase::Moved);
}

bool GameUtility::IsTouchEnded(int index)
{
    return TouchHasPhase(index, ::Engine::TouchPhase::Ended);
}

int GameUtility::GetAppVersionCode()
{
    using Platform::JavaBridge;
    using Platform::JavaType;
    const auto packageManager =
        JavaObjectOf(JavaBridge::CallMethod(CurrentActivity(), "getPackageManager", {}, JavaType::Object));
    const auto packageInfo = JavaObjectOf(
        JavaBridge::CallMethod(packageManager, "getPackageInfo",
                               {::Engine::Application::identifier(), int32_t{0}}, JavaType::Object));
    return std::get<int32_t>(JavaBridge::GetField(packageInfo, "versionCode", JavaType::Int));
}

bool GameUtility::GetAndroidHasNotch()
{
    return Platform::JavaBridge::CallStaticBool(kNotchHelperClass, "hasNotch", {});
}

// ---- Application lifecycle ----

void GameUtility::AppQuit()
{
    SdkManager::Instance()->CallAndroidStaticVoid(kSdkCommonClass, "appQuit", {});
}

void GameUtility::ClearCache()
{
    const std::string path = ::Engine::Application::persistentDataPath() + "/Resources";
    try
    {
        if (IsDirectory(path))
        {
            DeleteTree(path);
        }
    }
    catch (const std::exception& e)
    {
        ::Engine::Debug::Log(std::string("删除文件夹报错: ") + e.what());
    }
    ::Engine::Debug::Log("Clean path : " + path);
    ::Engine::PlayerPrefs::DeleteAll();
    // The quit below may end the process before the player's own save at quit.
    ::Engine::PlayerPrefs::Save();
    AppQuit();
}

void GameUtility::RestartApp()
{
    if (::Engine::Application::isEditor())
    {
        return;
    }
    RestartAndroid();
}

void GameUtility::RestartAndroid()
{
    using Platform::JavaBridge;
    using Platform::JavaType;
    const auto activity = CurrentActivity();
    const auto packageManager =
        JavaObjectOf(JavaBridge::CallMethod(activity, "getPackageManager", {}, JavaType::Object));
    const auto intent =
        JavaObjectOf(JavaBridge::CallMethod(packageManager, "getLaunchIntentForPackage",
                                            {::Engine::Application::identifier()}, JavaType::Object));
    JavaBridge::CallMethod(intent, "setFlags", {kNewTaskClearTask}, JavaType::Object);
    JavaBridge::CallMethod(activity, "startActivity", {intent}, JavaType::Void);
    JavaBridge::CallMethod(activity, "finish", {}, JavaType::Void);
    const int32_t pid = JavaBridge::CallStaticInt(kProcessClass, "myPid", {});
    JavaBridge::CallStaticVoid(kProcessClass, "killProcess", {pid});
}

void GameUtility::SetLogUdid(const std::string& udid) {}
