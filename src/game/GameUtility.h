// GameUtility: the game's static utilities: messages between the car scene and Lua, UI sort
// orders, file helpers that never throw, device, clock and touch queries, quitting and clearing.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "framework/core/Files.h"
#include "framework/core/engine/AppFiles.h"
#include "shell/CarSceneMessages.h"

namespace Engine
{
class GameObject;
}  // namespace Engine

// Called by the launch shell and exported to Lua, which calls nearly every member; the messages,
// sort orders and notch query forward to CarSceneMessages, UIOrder and NotchScreenHelper, which
// the car scene and the UI toolkit call directly, and the file helpers are those of Core::Files and AppFiles,
// which lower layers call directly. Main thread only.
//
// Calls into Lua by name are protected: a Lua error is logged, never thrown. The file helpers that
// change files or folders act only below the app's persistent-data and temporary-cache folders.
class GameUtility : private VEX::Kestrel::Core::Files, private VEX::Kestrel::Engine::AppFiles
{
public:
    GameUtility() = delete;

    using AppFiles::AssetsFolderName;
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

    // ---- Files and paths: each is the member of that name of Core::Files (path text, listings) or
    // AppFiles (asset paths, and every helper that changes files) ----

    using AppFiles::AssetPath2FullPath;
    using AppFiles::CheckDirAndCreateWhenNeeded;
    using AppFiles::CheckFileAndCreateDirWhenNeeded;
    using AppFiles::DeleteDirectory;
    using AppFiles::FullPathToAssetPath;
    using AppFiles::SafeClearDir;
    using AppFiles::SafeCopyFile;
    using AppFiles::SafeDeleteDir;
    using AppFiles::SafeDeleteFile;
    using AppFiles::SafeReadAllBytes;
    using AppFiles::SafeReadAllLines;
    using AppFiles::SafeReadAllText;
    using AppFiles::SafeRenameFile;
    using AppFiles::SafeWriteAllBytes;
    using AppFiles::SafeWriteAllLines;
    using AppFiles::SafeWriteAllText;
    using Files::FormatToEnginePath;
    using Files::FormatToSysFilePath;
    using Files::GetAllDirsInFolder;
    using Files::GetAllFilesInFolder;
    using Files::GetFileExtension;
    using Files::GetSpecifyFilesInFolder;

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
    // NotchScreenHelper's member of that name; the Java bridge's errors reach the caller.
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
