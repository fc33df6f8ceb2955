// GameLaunch: the launch sequence: version check, resource check, asset preparation and update,
// safe-area configuration, script loading and the start of the Lua game.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "kestrel/engine/object/Coroutine.h"
#include "kestrel/engine/object/Ref.h"
#include "kestrel/engine/object/ScriptBehaviour.h"
#include "kestrel/game/GameLaunchProgressEventArgs.h"
#include "kestrel/game/GameLaunchStatus.h"
#include "kestrel/game/VersionInfo.h"

namespace Engine
{
class GameObject;
class WebRequest;
}  // namespace Engine

namespace VEX::Kestrel::Core::Asset
{
class IAssetAccessor;
class ResourceGroupUpdateSummary;
}  // namespace VEX::Kestrel::Core::Asset

// A scene component of the first scene, driven by steps spread over frames, web-request
// completions and the asset module's callbacks, all on the main thread. Every status change is
// published as a pooled GameLaunchProgressEventArgs; every milestone and failure goes to the
// launch funnel through GameEntry. The composition root (GameEntry) must be in the same scene.
//
// Server files, under GameEntry::FirstServerUrl() (http or https only):
//   <root>/<platform>/version.json                          (VersionInfo)
//   <root>/<platform>/<bundle version>/resourceupdateinfo.dat
// The resource update info is plain text of space-separated fields (runs of spaces count as one):
// field 0 unread, field 1 the remote index file's size (decimal int), field 2 its CRC-32 (unsigned
// decimal). Server data that cannot be read ends the launch at the network-error panel with
// funnel step 99 and the reason.
//
// Scene fields: the public members below by name, and "m_ResourceUpdateInfo.InternalResourceVersion",
// "m_ResourceUpdateInfo.IndexFileSize" (ints) and "m_ResourceUpdateInfo.IndexCrc32" (unsigned
// decimal text, as a CRC-32 may not fit an int).
class GameLaunch final : public ::Engine::ScriptBehaviour
{
public:
    // The remote asset index advertised to the asset module; set in the scene, its size and CRC-32
    // overwritten by the resource check.
    class ResourceUpdateInfo
    {
    public:
        int InternalResourceVersion = 0;
        int IndexFileSize = 0;
        uint32_t IndexCrc32 = 0;
    };

    static constexpr const char* CheckVersionApi = "/version.json";
    static constexpr const char* CheckResApi = "/resourceupdateinfo.dat";
    static constexpr int HttpRequestTimeout = 10;  // seconds
    static constexpr int CHECK_VERSION_MAX_RETRY_TIMES = 3;
    static constexpr int CHECK_Resource_MAX_RETRY_TIMES = 3;
    // The largest resource update info read; a bigger body counts as unreadable.
    static constexpr size_t kMaxResourceUpdateInfoBytes = 4096;
    // Reads a resource update info, "<version> <index size> <index CRC-32>", into info's size and
    // CRC-32; false, leaving info as it was, for any other text.
    static bool ReadResourceUpdateInfo(std::string_view body, ResourceUpdateInfo& info);

    // Scene settings, in declaration order (the rest of the state is private).
    ::Engine::Ref<::Engine::GameObject> m_forceUpdateGO;  // force-update panel
    ::Engine::Ref<::Engine::GameObject> m_errorDialog;    // network-error panel
    ResourceUpdateInfo m_ResourceUpdateInfo;
    std::string m_ScreenSafeAreaAdaptionConfigAssetPath;
    bool m_SkipVersionChecking = false;
    bool m_SkipResourceChecking = true;
    // The launch screen writes its bar's target percent here every frame; Lua reads and writes it.
    int UILaunchCoinsCount = 0;

    static GameLaunch* Instance();

    ::GameLaunchStatus Status() const { return m_Status; }
    bool SkipVersionChecking() const { return m_SkipVersionChecking; }
    void SetSkipVersionChecking(bool value) { m_SkipVersionChecking = value; }
    bool SkipResourceChecking() const { return m_SkipResourceChecking; }
    void SetSkipResourceChecking(bool value) { m_SkipResourceChecking = value; }
    ResourceUpdateInfo& ItsResourceUpdateInfo() { return m_ResourceUpdateInfo; }
    int64_t CommonResourceGroupSizeToUpdate() const { return m_CommonResourceGroupSizeToUpdate; }
    int64_t CommonResourceGroupSizeDownloaded() const { return m_CommonResourceGroupSizeDownloaded; }
    // The version file last read; nothing before a successful version check.
    const std::optional<VersionInfo>& Version() const { return version; }
    // Resource files reported done by the group updates of this launch.
    int UpdatedResourceCount() const { return m_UpdatedResourceCount; }

    // "iOS" or "Android" on those devices, "Unknown" elsewhere (the editor included).
    static std::string GetPlatformForVersionCheck();
    // Activates the debugger overlay's object and adds the game's windows "Game/UI" and
    // "Game/Lua"; nothing without an overlay. No part of the system calls it.
    static void RegisterDebuggerWindows();

    // The launch steps from the funnel's step 1; started by the launch screen's splash callback.
    void Init();
    // Continues a debug-server launch once the debug menu has chosen a server.
    void CheckDebugVersion();
    void ShowNetWorkError();
    // Quits the app.
    void OnNetWorkError();
    void OnForceUpdate() {}
    bool WithResourceGroupUpdate() const { return m_CommonResourceGroupSizeToUpdate > 0; }
    // Starts the Lua game: Common.Main, GameMain.Start(), then the post-start services.
    void StartLua();
    void BeforeStartLua() { canStartLua = true; }
    // Queues a progress event for the current status; the fraction is clamped to 0..1 (NaN is 0).
    void SendProgressEvent(float progressInStatus, bool immediately);

    // The group updates' per-file reports. Progress counts the bytes a file reported last towards the
    // downloaded total; a failure takes the file's bytes off once (its record drops to 0, so a
    // later attempt of the same file counts from nothing).
    void OnUpdateSingleResourceProgress(const std::string& resourcePath, int64_t updatedSize);
    void OnUpdateSingleResourceSuccess(const std::string& resourcePath, int64_t totalSize);
    void OnUpdateSingleResourceFailure(const std::string& resourcePath, const std::string& error);

    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h);
    // defined with the class for the registry's and the script layer's describers.
    template <class D>
    static void Describe(D& d);

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    ::Engine::Coroutine StartRoutine();
    ::Engine::Coroutine InitRoutine();
    ::Engine::Coroutine CheckVersionRoutine();
    ::Engine::Coroutine CheckResourceRoutine();
    ::Engine::Coroutine CommonResourceUpdatedRoutine();
    ::Engine::Coroutine LanguageResourceUpdatedRoutine();

    void SetStatus(::GameLaunchStatus status);
    void EnterVersionStage();
    void BeginVersionCheck();
    void OnVersionChecked(VersionInfo info);
    void OnCheckVersionFailure(const std::string& error);
    void OnCheckVersionSuccess();
    void BeginResourceCheck();
    void OnCheckResFailure(const std::string& error);
    void OnCheckResSuccess();
    void OnPrepareSuccess();
    void OnPrepareFailure(const std::string& error);
    void CheckUpdate();
    void OnCheckUpdateSuccess();
    void OnCheckUpdateFailure(const std::string& error);
    void UpdateCommonResources();
    void UpdateLanguageResources();
    void StartUpdatingGroup(int groupId, const char* startLog, void (GameLaunch::*onAllSuccess)());
    void OnCommonResourcesUpdated();
    void OnLanguageResourcesUpdated();
    void OnUpdateAllResourcesFailure(const std::string& error);
    void LoadScreenSafeAreaAdaptionConfig();
    void StartUpLua();
    // Bad server data or a step that cannot go on: funnel 99 with the reason, network-error panel.
    void FailToNetworkError(const std::string& reason);
    // The launch's retry dialog: texts by id, confirm retries, cancel quits.
    void ShowRetryDialog(int titleId, int contentId, int confirmId, int cancelId,
                         void (*onConfirm)(GameLaunch& launch));
    std::string ServerUrl(const std::string& tail) const;

    int64_t m_CommonResourceGroupSizeToUpdate = 0;
    int64_t m_CommonResourceGroupSizeDownloaded = 0;
    ::GameLaunchStatus m_Status = ::GameLaunchStatus::Init;
    std::optional<VersionInfo> version;
    std::map<std::string, int64_t> m_DownloadResourceProgressDict;
    bool m_CheckNeedUpdate = false;
    int checkVersionRetryTimes = 0;
    int checkResourceRetryTimes = 0;
    bool canStartLua = false;

    int m_UpdatedResourceCount = 0;
    // The request in flight; dropped (and so aborted) with the component.
    std::shared_ptr<::Engine::WebRequest> m_Request;
    std::shared_ptr<VEX::Kestrel::Core::Asset::IAssetAccessor> m_SafeAreaConfigAccessor;
};
