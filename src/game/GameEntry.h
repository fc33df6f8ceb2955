// GameEntry: the composition root of the game: wires and starts the framework managers and the
// shared services when the first scene starts, and is the one place the rest reaches them through.
#pragma once

#include <any>
#include <cstdint>
#include <memory>
#include <string>

#include "kestrel/engine/object/Ref.h"
#include "kestrel/framework/core/engine/ComponentEx.h"
#include "kestrel/game/SimpleEventArgsReleaser.h"

namespace Engine
{
class GameObject;
class Object;
class CanvasScaler;
}  // namespace Engine

namespace VEX::Kestrel::Engine
{
class EventManager;
class IEventManager;
class RefPoolManager;
class IRefPoolManager;
class DownloadManager;
class LogCollectionManager;
class DebuggerComponent;
}  // namespace VEX::Kestrel::Engine

namespace VEX::Kestrel::Engine::Asset
{
class AssetManager;
}

class UILaunch;
class TableManager;
class TextManager;
class NativeCallbackManager;
class LoadingIconController;

namespace KTOV_Lumen::Slot
{

class ClientConfig;
class LogCollectorWriteToFile;
class ErrorTriggerSimpleDialog;
class AssetExtension;
class NetworkManager;
class ScreenSafeAreaAdaptionManager;
class CanvasScalerAdapter;
class AvoidClick;
class UIBlockPool;

// One component of the first scene, on a root object that survives scene loads. Its creation hook
// (phase 1) enforces the single instance, installs the logger and subscribes to low-memory
// warnings; its start (phase 2) wires the managers to each other, initialises them, makes the
// asset facade and the text service, starts localisation, the SDK bridge and analytics. The
// launch (GameLaunch) begins two frames later. Main thread only.
//
// The UI particle canvas and the analytics SDK's API object are not part of this build:
// UiParticleCanvas() and ThinkingAnalyticsAPI() are absent.
class GameEntry final : public VEX::Kestrel::Engine::ComponentEx
{
public:
    using SimpleEventArgsReleaser = KTOV_Lumen::Slot::SimpleEventArgsReleaser;

    // Scene settings, in declaration order.
    ::Engine::Ref<::UILaunch> m_UILaunch;
    ::Engine::Ref<::Engine::GameObject> m_LoadingEffect;
    std::string m_FirstServerUrl;  // root of the version file and the resource update info
    int m_BuildCount = 0;
    std::string m_GameServerUrl;
    int m_GameServerPort = 0;
    int m_ServerId = 0;
    std::string m_Environment = "development";
    std::string m_AppleAppId;  // the store id is a deployment setting: none unless the scene sets it
    bool m_PortraitModeDebug = false;
    bool m_IsShowDebugButton = false;
    bool m_IsAutoLogin = false;
    ::Engine::Ref<VEX::Kestrel::Engine::EventManager> eventManager;
    ::Engine::Ref<VEX::Kestrel::Engine::RefPoolManager> refPoolManager;
    ::Engine::Ref<VEX::Kestrel::Engine::DownloadManager> downloadManager;
    ::Engine::Ref<VEX::Kestrel::Engine::Asset::AssetManager> assetManager;
    ::Engine::Ref<VEX::Kestrel::Engine::LogCollectionManager> logCollectionManager;
    ::Engine::Ref<KTOV_Lumen::Slot::ClientConfig> clientConfig;
    ::Engine::Ref<VEX::Kestrel::Engine::DebuggerComponent> debuggerComponent;
    ::Engine::Ref<KTOV_Lumen::Slot::ScreenSafeAreaAdaptionManager> screenSafeAreaAdaptionManager;
    ::Engine::Ref<::TableManager> tableManager;
    ::Engine::Ref<::NativeCallbackManager> nativeCallbackManager;
    ::Engine::Ref<KTOV_Lumen::Slot::NetworkManager> networkManager;
    ::Engine::Ref<::LoadingIconController> loadingIconController;
    ::Engine::Ref<::Engine::CanvasScaler> canvasScaler;
    ::Engine::Ref<KTOV_Lumen::Slot::CanvasScalerAdapter> canvasScalerAdapter;
    ::Engine::Ref<KTOV_Lumen::Slot::AvoidClick> avoidClick;
    ::Engine::Ref<KTOV_Lumen::Slot::UIBlockPool> m_uiBlockPool;

    GameEntry();
    ~GameEntry() override;

    // The live instance; null when there is none.
    static GameEntry* Instance();

    const std::string& FirstServerUrl() const { return m_FirstServerUrl; }
    void SetFirstServerUrl(std::string value) { m_FirstServerUrl = std::move(value); }
    int BuildCount() const { return m_BuildCount; }
    void SetBuildCount(int value) { m_BuildCount = value; }
    const std::string& GameServerUrl() const { return m_GameServerUrl; }
    void SetGameServerUrl(std::string value) { m_GameServerUrl = std::move(value); }
    int GameServerPort() const { return m_GameServerPort; }
    void SetGameServerPort(int value) { m_GameServerPort = value; }
    int ServerId() const { return m_ServerId; }
    void SetServerId(int value) { m_ServerId = value; }
    const std::string& Environment() const { return m_Environment; }
    void SetEnvironment(std::string value) { m_Environment = std::move(value); }
    const std::string& AppleAppId() const { return m_AppleAppId; }
    void SetAppleAppId(std::string value) { m_AppleAppId = std::move(value); }
    bool IsShowDebugButton() const { return m_IsShowDebugButton; }
    void SetIsShowDebugButton(bool value) { m_IsShowDebugButton = value; }
    bool PortraitModeDebug() const { return m_PortraitModeDebug; }
    bool IsAutoLogin() const { return m_IsAutoLogin; }

    ::UILaunch* UILaunch() const;
    ::Engine::GameObject* LoadingEffect() const;
    VEX::Kestrel::Engine::IEventManager* EventManager() const;
    VEX::Kestrel::Engine::IRefPoolManager* RefPoolManager() const;
    VEX::Kestrel::Engine::DownloadManager* DownloadManager() const;
    VEX::Kestrel::Engine::Asset::AssetManager* AssetManager() const;
    VEX::Kestrel::Engine::LogCollectionManager* LogCollectionManager() const;
    KTOV_Lumen::Slot::ClientConfig* ClientConfig() const;
    // The debugger overlay; null when the scene has none.
    VEX::Kestrel::Engine::DebuggerComponent* Debugger() const;
    KTOV_Lumen::Slot::ScreenSafeAreaAdaptionManager* ScreenSafeAreaAdaptionManager() const;
    ::TableManager* TableManager() const;
    ::NativeCallbackManager* NativeCallbackManager() const;
    KTOV_Lumen::Slot::NetworkManager* NetworkManager() const;
    // Made at scene start; null before.
    KTOV_Lumen::Slot::AssetExtension* AssetExtension() const { return m_AssetExtension.get(); }
    ::TextManager* TextManager() const { return m_TextManager.get(); }
    ::LoadingIconController* LoadingIconController() const;
    ::Engine::CanvasScaler* CanvasScaler() const;
    KTOV_Lumen::Slot::CanvasScalerAdapter* CanvasScalerAdapter() const;
    KTOV_Lumen::Slot::AvoidClick* AvoidClick() const;
    KTOV_Lumen::Slot::ErrorTriggerSimpleDialog* ErrorTriggerSimpleDialog() const
    {
        return m_ErrorTriggerSimpleDialog.get();
    }
    KTOV_Lumen::Slot::UIBlockPool* UIBlockPool() const;
    // The file log collector of development builds; null elsewhere.
    KTOV_Lumen::Slot::LogCollectorWriteToFile* LogCollectorWriteToFile() const
    {
        return logCollectorWriteToFile.get();
    }

    // Launch funnel: step loadId reached; a failure (step 99) with its reason.
    void SendLoginLogData(int loadId);
    void SendLoginErrorLogData(const std::string& reason);
    void StartDownLoadInfo();
    void AddDownLoadInfo(const std::string& fileName, int64_t size);
    // Reports the notification that opened the app (Android only).
    void SendNotificationLogData();
    void SDKManagerInitCallback();
    void QuitGame();
    // Milliseconds since the launch screen started; 0 without one.
    int GetDurationTimeMSFromStart() const;
    // Appends "/" + serverName to FirstServerUrl and adds every configured update-server root
    // with "/" + serverName to the asset module.
    void ChangeDebugServerUrl(const std::string& serverName);
    // Android receivers, called by method name on the root object.
    void AndroidGlobalCallBack(const std::string& json);
    void onConversionDataSuccess(const std::string& conversionData);
    // Stores the preference {"key": name, "value": text}; FormatException (nothing stored) for
    // anything else.
    void UserEngineSaveData(const std::string& json);
    void SwitchPortraitMode() {}
    void SwitchLandscapeMode() {}
    void OnPostprocessAsset(const std::string& assetPath, const std::any& asset) {}
    static void ResetShader(::Engine::Object* object) {}
    // The engine's low-memory warning (also raised by the debugger's test button).
    void OnLowMemory();

    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h);
    // defined with the class for the registry's and the script layer's describers.
    template <class D>
    static void Describe(D& d);

protected:
    // Phase 1; fails with "GameEntry instance already exists." for a second instance.
    void Awake() override;
    // Phase 2.
    void Start() override;
    void OnApplicationQuit() override;
    void OnDestroy() override;

private:
    void StartThinkingAnalytics();
    void ThinkingAnalyticsLogin();

    std::shared_ptr<KTOV_Lumen::Slot::LogCollectorWriteToFile> logCollectorWriteToFile;
    std::shared_ptr<KTOV_Lumen::Slot::AssetExtension> m_AssetExtension;
    std::shared_ptr<::TextManager> m_TextManager;
    std::shared_ptr<KTOV_Lumen::Slot::ErrorTriggerSimpleDialog> m_ErrorTriggerSimpleDialog;
    bool m_Registered = false;  // this instance is Instance()
    int m_LowMemoryListener = 0;
};

}  // namespace KTOV_Lumen::Slot
