// GameUtility: the game's static utilities: messages between the car scene and Lua, UI sort
// orders, file helpers that never throw, device, clock and touch queries, quitting and clearing.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "framework/core/engine/AppFiles.h"
#include "shell/CarSceneMessages.h"

namespace Engine
{
class GameObject;
}  // namespace Engine

// Called by the launch shell and exported to Lua, which calls nearly every member; the messages
// and sort orders forward to CarSceneMessages and UIOrder, which the car scene and the UI toolkit
// call directly. Main thread only.
//
// Calls into Lua by name are protected: a Lua error is logged, never thrown. The file and path
// helpers forward to Core::Files and AppFiles: those that change files or folders act only below
// Application::persistentDataPath() and Application::temporaryCachePath(): any other path fails
// with an ArgumentException (the "Safe" ones log it and return false) before anything is touched.
class GameUtility
{
public:
    GameUtility() = delete;

    static constexpr const char* AssetsFolderName = VEX::Kestrel::Engine::AppFiles::AssetsFolderName;
    // Not read by the system itself; Lua reads and writes it.
    static inline bool CheckAudioTrack = true;
    // A craft's progress, 0 to 1; Lua sets it. The one held by CarSceneMessages.
    static inline std::function<void(float)>& OnCleanCarProgressCallback =
        CarSceneMessages::OnCleanCarProgressCallback;

    // ---- Messages between the car scene and Lua: each is CarSceneMessages' member of that name ----

    static void SendMessageToLuaCarView(const std::string& name);
    static void SendMessageToLuaView(const std::string& name, const std::string& direction);
    // Keeps a literal from choosing the bool form.
    static void SendMessageToLuaView(const std::string& name, const char* direction);
    static void SendMessageToLuaView(const std::string& name, bool direction);
    static void SendMessageToLuaView(const std::string& name, int direction);
    static void DoCleanCarCallBack(float progress);
    static void SendMessageToCar(const std::string& name);
    static void SendMessageToCSteal(const std::string& name);
    static void SendMessageToCar(const std::string& name, int type);
    static void SendDataToCar(const std::string& name, const std::string& damageInfo);
    static void LoadLuaScriptsByPath(const std::string& LuaFileListFileName, std::function<void()> onSuccess,
                                     std::function<void(const std::string&)> onFailure);

    // ---- UI sort order: each is UIOrder's member of that name ----

    static int GetUIOrder(::Engine::GameObject* obj);
    static void SetUIOrder(::Engine::GameObject* obj, int order, bool force);
    static void ClearUIOrder(::Engine::GameObject* obj);
    static void ResetUIOrder(::Engine::GameObject* obj, int order);

    // ---- Files and paths ----

    // Every backslash replaced by "/".
    static std::string FormatToEnginePath(const std::string& path);
    // Every "/" replaced by a backslash.
    static std::string FormatToSysFilePath(const std::string& path);
    // "Assets" + the rest of the path after the app's data folder; null for a path outside it.
    static std::optional<std::string> FullPathToAssetPath(const std::string& full_path);
    // The data folder's parent joined with an "Assets/..." path; null for any other path.
    static std::optional<std::string> AssetPath2FullPath(const std::string& assetPath);
    // The extension with its full stop, in lower case (".png"); "" when there is none.
    static std::string GetFileExtension(const std::string& path);
    // Files below the folder at all levels; with extensions, only those whose lower-cased
    // extension is listed (or, with exclude, is not). Null for an empty path; a missing folder
    // throws DirectoryNotFoundException.
    static std::optional<std::vector<std::string>> GetSpecifyFilesInFolder(
        const std::string& path, const std::optional<std::vector<std::string>>& extensions, bool exclude);
    // Files below the folder at all levels whose name matches pattern ("*" and "?" wildcards).
    static std::optional<std::vector<std::string>> GetSpecifyFilesInFolder(const std::string& path,
                                                                           const std::string& pattern);
    static std::vector<std::string> GetAllFilesInFolder(const std::string& path);
    // Folders below the folder at all levels; a missing folder throws DirectoryNotFoundException.
    static std::vector<std::string> GetAllDirsInFolder(const std::string& path);
    // Create the file's folder / the folder when missing; nothing for an empty path.
    static void CheckFileAndCreateDirWhenNeeded(const std::string& filePath);
    static void CheckDirAndCreateWhenNeeded(const std::string& folderPath);
    // Deletes the folder tree; symbolic links inside are removed, never followed. Throws on failure.
    static void DeleteDirectory(const std::string& dirPath);

    // The "Safe" operations never throw: a failure is logged at error level and answered false or
    // null. Writes, copies and renames go through a temporary file next to the destination, so the
    // destination is replaced only by a complete file.
    static bool SafeWriteAllBytes(const std::string& outFile, std::span<const uint8_t> outBytes);
    // Lines each ended by "\n".
    static bool SafeWriteAllLines(const std::string& outFile, const std::vector<std::string>& outLines);
    static bool SafeWriteAllText(const std::string& outFile, const std::string& text);
    // Null for an empty path or a missing file (not logged), or when reading fails (logged).
    static std::optional<std::vector<uint8_t>> SafeReadAllBytes(const std::string& inFile);
    static std::optional<std::vector<std::string>> SafeReadAllLines(const std::string& inFile);
    static std::optional<std::string> SafeReadAllText(const std::string& inFile);
    // Empties the folder (made when missing); false for an empty path.
    static bool SafeClearDir(const std::string& folderPath);
    // True also when there was nothing to delete.
    static bool SafeDeleteDir(const std::string& folderPath);
    static bool SafeDeleteFile(const std::string& filePath);
    // False for an empty or missing source; the destination is replaced only once the move is done.
    static bool SafeRenameFile(const std::string& sourceFileName, const std::string& destFileName);
    // False for an empty or missing source; the destination's folder is made when missing.
    static bool SafeCopyFile(const std::string& fromFile, const std::string& toFile);

    // ---- Device, time and touch queries ----

    // The local time zone as the C library reads it (TZ, else the system's zone).
    struct TimeZoneInfo
    {
        std::string StandardName;
        std::string DaylightName;
        // "(UTC-03:30) " + StandardName; "(UTC) " + StandardName at offset 0.
        std::string DisplayName;
        // The base (standard-time) offset from UTC.
        int BaseUtcOffsetMinutes = 0;
    };

    // Whole hours of the base offset, minutes dropped towards zero (+5:30 gives 5, -3:30 gives -3).
    static int GetBaseUtcOffset();
    static std::string GetTimeZoneStandName();
    static std::string GetTimeZoneDisplayName();
    static TimeZoneInfo GetTimeZoneInfo();
    // The network is reachable through a local-area (Wi-Fi) connection.
    static bool IsConnectToWifi();
    // The network is not reachable.
    static bool IsOffline();
    static bool Is64BitOperatingSystem();
    // "pad", "phone", "console", "pc" or "unknown".
    static std::string GetDeviceType();
    // Scaled / real game time since start in milliseconds, truncated.
    static int64_t GetTimeMSFromGameStart();
    static int64_t GetRealTimeMSFromGameStart();
    // Touch `index` of this frame has that phase; false for an index at or above the touch count.
    // A negative index throws ArgumentOutOfRangeException.
    static bool IsTouchBegan(int index);
    static bool IsTouchMoved(int index);
    static bool IsTouchEnded(int index);
    // The installed package's Android version code: the static field currentActivity (Object) of
    // "com/unity3d/player/UnityPlayer", its getPackageManager() (Object), that object's
    // getPackageInfo(Application::identifier(), 0) (Object), and its int field "versionCode".
    // The Java bridge's errors reach the caller.
    static int GetAppVersionCode();
    // com.qm.notchscreenfit.NotchScreenHelper.hasNotch(); the Java bridge's errors reach the caller.
    static bool GetAndroidHasNotch();

    // ---- Application lifecycle ----

    // The Android helper's "appQuit" through SdkManager; its errors reach the caller.
    static void AppQuit();
    // Deletes "<persistent data>/Resources" and every player preference, then AppQuit().
    static void ClearCache();
    // Restarts the app on Android; nothing in the editor.
    static void RestartApp();
    // Does nothing.
    static void SetLogUdid(const std::string& udid);

private:
    // The screen diagonal is at least 7 inches; never with an unknown (0) dpi.
    static bool CheckIsTablet();
    static void RestartAndroid();
};
