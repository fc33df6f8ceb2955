// GameEntry: the two start-up phases, the launch funnel and the platform receivers.
#include "kestrel/game/GameEntry.h"

#include <chrono>
#include <ctime>
#include <limits>

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include "kestrel/engine/device/Application.h"
#include "kestrel/engine/device/PlayerPrefs.h"
#include "kestrel/engine/object/Debug.h"
#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/object/TypeRegistry.h"
#include "kestrel/engine/ui/CanvasScaler.h"
#include "kestrel/framework/asset/AssetModule.h"
#include "kestrel/framework/asset/Url.h"
#include "kestrel/framework/asset/engine/AssetManager.h"
#include "kestrel/framework/asset/engine/DownloadManager.h"
#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/SaturatingCast.h"
#include "kestrel/framework/core/engine/DefaultLogCallbackRegistrar.h"
#include "kestrel/framework/core/engine/EventManager.h"
#include "kestrel/framework/core/engine/Log.h"
#include "kestrel/framework/core/engine/LogCollectionManager.h"
#include "kestrel/framework/core/engine/LoggerImpl.h"
#include "kestrel/framework/core/engine/RefPoolManager.h"
#include "kestrel/game/AllTypes.h"
#include "kestrel/game/ClientConfig.h"
#include "kestrel/game/DebuggerComponent.h"
#include "kestrel/game/ErrorTriggerSimpleDialog.h"
#include "kestrel/game/GameLaunch.h"
#include "kestrel/game/GameUtility.h"
#include "kestrel/game/LangManager.h"
#include "kestrel/game/LoadingIconController.h"
#include "kestrel/game/LogCollectorWriteToFile.h"
#include "kestrel/game/UILaunch.h"
#include "kestrel/online/AdjustSdk.h"
#include "kestrel/online/AppleManager.h"
#include "kestrel/online/NativeCallbackManager.h"
#include "kestrel/online/NetworkManager.h"
#include "kestrel/online/OnlineLog.h"
#include "kestrel/online/SdkManager.h"
#include "kestrel/platform/AnalyticsSdk.h"
#include "kestrel/script/LuaTypeRegistrar.h"
#include "kestrel/script/LuaValue.h"
#include "kestrel/shell/AssetExtension.h"
#include "kestrel/shell/LuaManager.h"
#include "kestrel/shell/TableManager.h"
#include "kestrel/shell/TextManager.h"
#include "kestrel/shell/WillCacheToLocalImageList.h"
#include "kestrel/ui/AvoidClick.h"
#include "kestrel/ui/CanvasScalerAdapter.h"
#include "kestrel/ui/ScreenSafeAreaAdaptionManager.h"
#include "kestrel/ui/UIBlockPool.h"

namespace KTOV_Lumen::Slot
{

namespace KE = VEX::Kestrel::Engine;
namespace KC = VEX::Kestrel::Core;
using KC::InvalidOperationException;

namespace
{

// Brings up the game's managers and shared services and gives the rest of the program one object
// to find them through. Awake claims the single-instance slot and installs process-wide hooks;
// Start then checks the scene's managers, connects them, initialises them and builds the services
// on top. Afterwards the reporting methods hand launch steps, downloads and notifications to the
// network manager. OnDestroy gives up the slot and the low-memory listener. Scene data and Lua
// reach the members through the names listed in Describe.
constexpr size_t kMaxSaveDataBytes = 1024 * 1024;

::Engine::Ref<GameEntry>& InstanceSlot()
{
    // Being local to the function, the slot is built on first use, so it doesn't depend on the
    // order in which static objects of different source files are initialised.
    static ::Engine::Ref<GameEntry> s_Instance;
    return s_Instance;
}

// A manager the scene must supply; the wiring cannot go on without it.
template <class T>
T& Required(const ::Engine::Ref<T>& ref, const char* field)
{
    // The field name goes into the message, so a gap in the scene reads, for example, "GameEntry's
    // scene field 'assetManager' is not set."
    T* value = ref.Get();
    if (!value)
    {
        throw InvalidOperationException(std::string("GameEntry's scene field '") + field + "' is not set.");
    }
    return *value;
}

// The local date and time as "yyyy-MM-dd HH:mm:ss.fff".
std::string LocalDateTime()
{
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    // Only the part below a whole second is kept: 1700000000007 ms leaves 7, which the zero-padded
    // format below turns into ".007".
    const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    // localtime_r fills the caller's own struct, where localtime would return a buffer shared by
    // the whole process.
    localtime_r(&seconds, &local);
    char text[32];
    const size_t length = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    char fraction[8];
    std::snprintf(fraction, sizeof fraction, ".%03d", static_cast<int>(millis));
    return std::string(text, length) + fraction;
}

}  // namespace

// One list feeds two consumers, the engine's component registry and the Lua layer. The strings are
// the names they see, so renaming a C++ member must leave its string alone unless the scenes and
// scripts using it change too. Where an accessor takes or returns a string, a small lambda adapts
// it, and the unary plus turns that lambda into a plain function pointer.
template <class D>
void GameEntry::Describe(D& d)
{
    d.template Base<VEX::Kestrel::Engine::ComponentEx>();
    d.Field("m_UILaunch", &GameEntry::m_UILaunch)
        .Field("m_LoadingEffect", &GameEntry::m_LoadingEffect)
        .Field("m_FirstServerUrl", &GameEntry::m_FirstServerUrl)
        .Field("m_BuildCount", &GameEntry::m_BuildCount)
        .Field("m_GameServerUrl", &GameEntry::m_GameServerUrl)
        .Field("m_GameServerPort", &GameEntry::m_GameServerPort)
        .Field("m_ServerId", &GameEntry::m_ServerId)
        .Field("m_Environment", &GameEntry::m_Environment)
        .Field("m_AppleAppId", &GameEntry::m_AppleAppId)
        .Field("m_PortraitModeDebug", &GameEntry::m_PortraitModeDebug)
        .Field("m_IsShowDebugButton", &GameEntry::m_IsShowDebugButton)
        .Field("m_IsAutoLogin", &GameEntry::m_IsAutoLogin)
        .Field("eventManager", &GameEntry::eventManager)
        .Field("refPoolManager", &GameEntry::refPoolManager)
        .Field("downloadManager", &GameEntry::downloadManager)
        .Field("assetManager", &GameEntry::assetManager)
        .Field("logCollectionManager", &GameEntry::logCollectionManager)
        .Field("clientConfig", &GameEntry::clientConfig)
        .Field("debuggerComponent", &GameEntry::debuggerComponent)
        .Field("screenSafeAreaAdaptionManager", &GameEntry::screenSafeAreaAdaptionManager)
        .Field("tableManager", &GameEntry::tableManager)
        .Field("nativeCallbackManager", &GameEntry::nativeCallbackManager)
        .Field("networkManager", &GameEntry::networkManager)
        .Field("loadingIconController", &GameEntry::loadingIconController)
        .Field("canvasScaler", &GameEntry::canvasScaler)
        .Field("canvasScalerAdapter", &GameEntry::canvasScalerAdapter)
        .Field("avoidClick", &GameEntry::avoidClick)
        .Field("m_uiBlockPool", &GameEntry::m_uiBlockPool)
        .StaticProperty("Instance", &GameEntry::Instance)
        .Property(
            "FirstServerUrl", +[](const GameEntry& g) { return g.FirstServerUrl(); },
            +[](GameEntry& g, std::string v) { g.SetFirstServerUrl(std::move(v)); })
        .Property("BuildCount", &GameEntry::BuildCount, &GameEntry::SetBuildCount)
        .Property(
            "GameServerUrl", +[](const GameEntry& g) { return g.GameServerUrl(); },
            +[](GameEntry& g, std::string v) { g.SetGameServerUrl(std::move(v)); })
        .Property("GameServerPort", &GameEntry::GameServerPort, &GameEntry::SetGameServerPort)
        .Property("ServerId", &GameEntry::ServerId, &GameEntry::SetServerId)
        .Property(
            "Environment", +[](const GameEntry& g) { return g.Environment(); },
            +[](GameEntry& g, std::string v) { g.SetEnvironment(std::move(v)); })
        .Property(
            "AppleAppId", +[](const GameEntry& g) { return g.AppleAppId(); },
            +[](GameEntry& g, std::string v) { g.SetAppleAppId(std::move(v)); })
        .Property("IsShowDebugButton", &GameEntry::IsShowDebugButton, &GameEntry::SetIsShowDebugButton)
        .Property("PortraitModeDebug", &GameEntry::PortraitModeDebug)
        .Property("IsAutoLogin", &GameEntry::IsAutoLogin)
        .Property("UILaunch", &GameEntry::UILaunch)
        .Property("LoadingEffect", &GameEntry::LoadingEffect)
        .Property("EventManager", &GameEntry::EventManager)
        .Property("RefPoolManager", &GameEntry::RefPoolManager)
        .Property("DownloadManager", &GameEntry::DownloadManager)
        .Property("AssetManager", &GameEntry::AssetManager)
        .Property("LogCollectionManager", &GameEntry::LogCollectionManager)
        .Property("ClientConfig", &GameEntry::ClientConfig)
        .Property("Debugger", &GameEntry::Debugger)
        .Property("ScreenSafeAreaAdaptionManager", &GameEntry::ScreenSafeAreaAdaptionManager)
        .Property("TableManager", &GameEntry::TableManager)
        .Property("NativeCallbackManager", &GameEntry::NativeCallbackManager)
        .Property("NetworkManager", &GameEntry::NetworkManager)
        .Property("AssetExtension", &GameEntry::AssetExtension)
        .Property("TextManager", &GameEntry::TextManager)
        .Property("LoadingIconController", &GameEntry::LoadingIconController)
        .Property("CanvasScaler", &GameEntry::CanvasScaler)
        .Property("CanvasScalerAdapter", &GameEntry::CanvasScalerAdapter)
        .Property("AvoidClick", &GameEntry::AvoidClick)
        .Property("ErrorTriggerSimpleDialog", &GameEntry::ErrorTriggerSimpleDialog)
        .Property("UIBlockPool", &GameEntry::UIBlockPool)
        .Method("SendLoginLogData", &GameEntry::SendLoginLogData)
        .Method("SendLoginErrorLogData", &GameEntry::SendLoginErrorLogData)
        .Method("StartDownLoadInfo", &GameEntry::StartDownLoadInfo)
        .Method("AddDownLoadInfo", &GameEntry::AddDownLoadInfo)
        .Method("SendNotificationLogData", &GameEntry::SendNotificationLogData)
        .Method("SDKManagerInitCallback", &GameEntry::SDKManagerInitCallback)
        .Method("QuitGame", &GameEntry::QuitGame)
        .Method("GetDurationTimeMSFromStart", &GameEntry::GetDurationTimeMSFromStart)
        .Method("ChangeDebugServerUrl", &GameEntry::ChangeDebugServerUrl)
        .Method("AndroidGlobalCallBack", &GameEntry::AndroidGlobalCallBack)
        .Method("UserEngineSaveData", &GameEntry::UserEngineSaveData)
        .Method("SwitchPortraitMode", &GameEntry::SwitchPortraitMode)
        .Method("SwitchLandscapeMode", &GameEntry::SwitchLandscapeMode)
        // The hook's asset arrives as whatever Lua passes; it does nothing with it.
        .Method(
            "OnPostprocessAsset", +[](GameEntry& g, const std::string& path, const Script::LuaValue&)
                                  { g.OnPostprocessAsset(path, {}); })
        .Static("ResetShader", &GameEntry::ResetShader);
}

// The template's body is in this source file, so other files can link only against the describers
// instantiated here. A new kind of describer needs its own line.
template void GameEntry::Describe(::Engine::ComponentTypeBuilder<GameEntry>&);
template void GameEntry::Describe(Script::LuaDescriber<GameEntry>&);

GameEntry::GameEntry() = default;
GameEntry::~GameEntry() = default;

GameEntry* GameEntry::Instance()
{
    return InstanceSlot().Get();
}

::UILaunch* GameEntry::UILaunch() const
{
    return m_UILaunch.Get();
}
::Engine::GameObject* GameEntry::LoadingEffect() const
{
    return m_LoadingEffect.Get();
}
// The field holds the concrete manager while callers get its interface. That conversion needs the
// full class definition, which the header only forward-declares, so this getter and the next can't
// be inline there.
KE::IEventManager* GameEntry::EventManager() const
{
    return eventManager.Get();
}
KE::IRefPoolManager* GameEntry::RefPoolManager() const
{
    return refPoolManager.Get();
}
KE::DownloadManager* GameEntry::DownloadManager() const
{
    return downloadManager.Get();
}
KE::Asset::AssetManager* GameEntry::AssetManager() const
{
    return assetManager.Get();
}
KE::LogCollectionManager* GameEntry::LogCollectionManager() const
{
    return logCollectionManager.Get();
}
Slot::ClientConfig* GameEntry::ClientConfig() const
{
    return clientConfig.Get();
}
KE::DebuggerComponent* GameEntry::Debugger() const
{
    return debuggerComponent.Get();
}
Slot::ScreenSafeAreaAdaptionManager* GameEntry::ScreenSafeAreaAdaptionManager() const
{
    return screenSafeAreaAdaptionManager.Get();
}
::TableManager* GameEntry::TableManager() const
{
    return tableManager.Get();
}
::NativeCallbackManager* GameEntry::NativeCallbackManager() const
{
    return nativeCallbackManager.Get();
}
Slot::NetworkManager* GameEntry::NetworkManager() const
{
    return networkManager.Get();
}
::LoadingIconController* GameEntry::LoadingIconController() const
{
    return loadingIconController.Get();
}
::Engine::CanvasScaler* GameEntry::CanvasScaler() const
{
    return canvasScaler.Get();
}
Slot::CanvasScalerAdapter* GameEntry::CanvasScalerAdapter() const
{
    return canvasScalerAdapter.Get();
}
Slot::AvoidClick* GameEntry::AvoidClick() const
{
    return avoidClick.Get();
}
Slot::UIBlockPool* GameEntry::UIBlockPool() const
{
    return m_uiBlockPool.Get();
}

void GameEntry::Awake()
{
    ComponentEx::Awake();
    // This must come before anything is claimed. A second instance then leaves with m_Registered
    // still false, and its OnDestroy can't clear the slot or listener of the first.
    if (Instance())
    {
        throw InvalidOperationException("GameEntry instance already exists.");
    }
    ::Engine::Object::DontDestroyOnLoad(gameObject());
    InstanceSlot() = this;
    m_Registered = true;
    KE::Log::SetLogger(std::make_shared<KE::LoggerImpl>());
    // The callback captures this, so the returned handle is kept and OnDestroy uses it to remove
    // the listener before the object goes away.
    m_LowMemoryListener = ::Engine::Application::AddLowMemoryListener([this] { OnLowMemory(); });
    // Every Lua VM the host makes from now on sees the libraries' classes.
    AllTypes::Install();
    // The image cache reaches the asset facade through the root (the shell cannot include it).
    WillCacheToLocalImageList::SetAssetExtensionSource(
        []() -> Slot::AssetExtension*
        {
            // The root is looked up on each call instead of being captured, because the asset
            // facade doesn't exist until Start has run. Until then, and after the root is
            // destroyed, the source answers null.
            GameEntry* entry = Instance();
            return entry ? entry->AssetExtension() : nullptr;
        });
    // A revoked Apple credential restarts the game (the bridge sits below the game utilities).
    AppleManager::SetRestartApp(&GameUtility::RestartApp);
}

void GameEntry::Start()
{
    ::Engine::Debug::Log("GameEntry Start ...");
    // All six managers are checked before anything is wired, so a missing one throws while the
    // others are still unconnected. Scene parts that are optional, such as the debugger and the
    // client config, are tested for null where they are used.
    KE::Asset::AssetManager& assets = Required(assetManager, "assetManager");
    KE::RefPoolManager& refPools = Required(refPoolManager, "refPoolManager");
    KE::DownloadManager& downloads = Required(downloadManager, "downloadManager");
    KE::EventManager& events = Required(eventManager, "eventManager");
    KE::LogCollectionManager& logs = Required(logCollectionManager, "logCollectionManager");
    ::TableManager& tables = Required(tableManager, "tableManager");

    // With the debug button shown, the update addresses are left alone here; ChangeDebugServerUrl
    // fills them in once a server name has been chosen.
    if (!m_IsShowDebugButton)
    {
        assets.UpdateUrl();
    }
    // The managers get each other's modules before any Init below runs, so none starts up without
    // the pools or downloads it was meant to have.
    downloads.SetRefPoolModule(refPools.Module());
    assets.SetDownloadModule(downloads.Module());
    assets.SetRefPoolModule(refPools.Module());
    // The hook exists only on this concrete module class. With any other module the cast gives
    // null and no handler is installed.
    if (auto* module = dynamic_cast<KC::Asset::AssetModule*>(assets.Module()))
    {
        // The handler already in place is copied and called first, so installing this one adds to
        // the chain instead of replacing it. The closure holds a Ref and tests it on every call,
        // since the module may still call the handler when this component is gone.
        KC::Asset::AssetModule::OnPostprocessAssetHandler previous = module->OnPostprocessAsset;
        ::Engine::Ref<GameEntry> self(this);
        module->OnPostprocessAsset = [previous, self](const std::string& path, const std::any& asset)
        {
            if (previous)
            {
                previous(path, asset);
            }
            if (GameEntry* entry = self.Get())
            {
                entry->OnPostprocessAsset(path, asset);
            }
        };
    }
    // The releaser is given the pool manager it returns arguments to, and it is in place before
    // the event manager is initialised.
    events.SetEventArgsReleaser(std::make_shared<SimpleEventArgsReleaser>(&refPools));
    logs.SetLogCallbackRegistrar(std::make_shared<KE::DefaultLogCallbackRegistrar>());
    // The environment defaults to "development", so a scene that doesn't set it also logs to a
    // file. In the editor the file log is on whatever the setting.
    if (m_Environment == "development" || ::Engine::Application::isEditor())
    {
        // The pointer is kept as a member as well as registered, because OnApplicationQuit needs
        // it to write out what is still waiting.
        logCollectorWriteToFile = std::make_shared<Slot::LogCollectorWriteToFile>();
        logs.AddLogCollector(logCollectorWriteToFile);
    }
    m_ErrorTriggerSimpleDialog = std::make_shared<Slot::ErrorTriggerSimpleDialog>();
    logs.AddLogCollector(m_ErrorTriggerSimpleDialog);

    // The order follows the wiring above: log collection with its collectors first, then the
    // pools, then the managers that were given those pools. Downloads come before assets because
    // the asset manager uses the download module.
    logs.Init();
    refPools.Init();
    events.Init();
    downloads.Init();
    assets.Init();

    m_AssetExtension = std::make_shared<Slot::AssetExtension>(&assets);
    m_TextManager = std::make_shared<::TextManager>(&tables);
    ::TextManager::SetCurrent(m_TextManager);
    LangManager::Initialize();
    if (KE::DebuggerComponent* debugger = debuggerComponent.Get())
    {
        // Without a client config in the scene, the capacity comes from a default-constructed
        // DebuggerConfig, so the default is written down in one place only.
        const int capacity = clientConfig.Get() ? clientConfig.Get()->Debugger().LogNodePoolCapacity
                                                : Slot::ClientConfig::DebuggerConfig{}.LogNodePoolCapacity;
        debugger->SetLogNodePool(refPools.Add<KE::DebuggerComponent::LogNode>(capacity));
        debugger->SetLogCollectionManager(&logs);
    }
    tables.SetAssetManager(&assets);
    tables.SetRefPoolManager(&refPools);
    SdkManager::Instance()->InitManual();
    // This is a direct call straight after the SDK set-up, not a reply from the SDK, so analytics
    // starts within the same Start. Scripts can call the method too, and each call runs the whole
    // analytics sequence again.
    SDKManagerInitCallback();
}

void GameEntry::OnApplicationQuit()
{
    // The collector is null unless Start chose to log to a file, and also when the application
    // quits before Start has run.
    if (logCollectorWriteToFile)
    {
        logCollectorWriteToFile->ForceWrite();
    }
}

void GameEntry::OnDestroy()
{
    // Only the instance that passed the check in Awake owns the slot and the listener. Clearing
    // the flag makes a repeated call harmless to an instance registered later.
    if (m_Registered)
    {
        InstanceSlot() = nullptr;
        m_Registered = false;
        ::Engine::Application::RemoveLowMemoryListener(m_LowMemoryListener);
        m_LowMemoryListener = 0;
    }
    ComponentEx::OnDestroy();
}

void GameEntry::OnLowMemory()
{
    KE::Log::Warning("[GameEntry OnLowMemory] !!!");
    // The listener is live from Awake on, before Start has checked the scene fields, so the asset
    // manager may be missing here and a plain null test is used instead of Required.
    if (KE::Asset::AssetManager* assets = assetManager.Get())
    {
        assets->UnloadUnusedAssets();
        assets->RequestUnloadUnusedAssetBundles();
    }
}

void GameEntry::SendLoginLogData(int loadId)
{
    // A step reached is sent as true with an empty reason; a failure goes through the same call as
    // step 99 with false and its text. Like the other reports below, this throws if the scene has
    // no network manager, although the getter just returns null.
    Required(networkManager, "networkManager").SendTgaLoginLogData(loadId, true, "");
}

void GameEntry::SendLoginErrorLogData(const std::string& reason)
{
    Required(networkManager, "networkManager").SendTgaLoginLogData(99, false, reason);
}

void GameEntry::StartDownLoadInfo()
{
    Required(networkManager, "networkManager").StartDownLoadInfo();
}

void GameEntry::AddDownLoadInfo(const std::string& fileName, int64_t size)
{
    Required(networkManager, "networkManager").AddDownLoadInfo(fileName, size);
}

void GameEntry::SendNotificationLogData()
{
    if (GameLaunch::GetPlatformForVersionCheck() != "Android")
    {
        return;
    }
    SdkManager* sdk = SdkManager::Instance();
    // Each text is fetched by its own static Java call and may come back as nothing, which is why
    // all four are optionals.
    const auto read = [sdk](const char* method)
    { return sdk->CallAndroidStaticString(SdkManager::kHelperClass, method, {}); };
    const std::optional<std::string> content = read("getNotificationContent");
    const std::optional<std::string> type = read("getNotificationType");
    const std::optional<std::string> title = read("getNotificationTitle");
    const std::optional<std::string> param = read("getNotificationParam");
    // The content alone decides whether there is a notification to report. Other missing texts are
    // sent empty: content "Bonus ready" without a title still goes out, with "" as the title.
    if (!content || content->empty())
    {
        return;
    }
    Required(networkManager, "networkManager")
        .SendNotificationData(*content, type.value_or(""), title.value_or(""), param.value_or(""));
}

void GameEntry::SDKManagerInitCallback()
{
    ::Engine::Debug::Log("GameEntry SDKManagerInitCallback ...");
    StartThinkingAnalytics();
    ThinkingAnalyticsLogin();
}

void GameEntry::StartThinkingAnalytics()
{
    Platform::AnalyticsSdk::Start();
    Platform::AnalyticsSdk::EnableThirdPartySharing();
    Platform::AnalyticsSdk::EnableAutoTrack();
    rapidjson::Document properties(rapidjson::kObjectType);
    const std::string now = LocalDateTime();
    // Passing the allocator makes the value copy the text into the document, so it doesn't point
    // into the local string. The member name is a literal and needs no copy.
    properties.AddMember("device_activate_time", rapidjson::Value(now.c_str(), properties.GetAllocator()),
                         properties.GetAllocator());
    Platform::AnalyticsSdk::TrackFirst("device_activation", properties);
}

void GameEntry::ThinkingAnalyticsLogin()
{
    const std::string distinctId = Platform::AnalyticsSdk::GetDistinctId();
    // The preference is written only when the identifier has changed, so an ordinary start leaves
    // the stored one untouched.
    if (::Engine::PlayerPrefs::GetString("distinctId") != distinctId)
    {
        ::Engine::PlayerPrefs::SetString("distinctId", distinctId);
    }
    // An account identifier: the log shows its shape, never its text.
    ::Engine::Debug::Log("GameEntry distinctId = " + Networks::OnlineLog::IdentifierShape(distinctId));
    AdjustSdk::Instance()->InitAdjustSDK();
    Platform::AnalyticsSdk::Login("");
    // Sharing is enabled a second time because the Adjust SDK is initialised only just above,
    // after the first call in StartThinkingAnalytics.
    Platform::AnalyticsSdk::EnableThirdPartySharing();
}

void GameEntry::QuitGame()
{
    GameUtility::AppQuit();
}

int GameEntry::GetDurationTimeMSFromStart() const
{
    const ::UILaunch* launch = m_UILaunch.Get();
    if (!launch)
    {
        return 0;
    }
    // An int of milliseconds is full after 2147483647 ms, about 24.8 days, so the count is
    // converted with a saturating cast rather than one that could turn negative.
    return VEX::Kestrel::Core::SaturatingCast<int>(launch->GetDurationTimeMSFromStart());
}

void GameEntry::ChangeDebugServerUrl(const std::string& serverName)
{
    // The joined address replaces the field, so calls add up: "root" with "test" gives
    // "root/test", and a later "qa" gives "root/test/qa". The field has already changed if the
    // asset manager then turns out to be missing.
    m_FirstServerUrl = VEX::Kestrel::Core::Asset::Url::JoinPath(m_FirstServerUrl, serverName);
    Required(assetManager, "assetManager").UpdateDebugUrl(serverName);
}

void GameEntry::AndroidGlobalCallBack(const std::string& json)
{
    SdkManager::Instance()->AndroidGlobalCallBack(json);
}

void GameEntry::onConversionDataSuccess(const std::string& conversionData)
{
    ::Engine::Debug::Log("conversionData = " + conversionData);
    Required(networkManager, "networkManager").SendConversionDataSuccessData(conversionData);
}

void GameEntry::UserEngineSaveData(const std::string& json)
{
    using KC::FormatException;
    // The size is checked before parsing, so an oversized text costs no parsing memory. Exactly
    // 1048576 bytes is still accepted.
    if (json.size() > kMaxSaveDataBytes)
    {
        throw FormatException("The save data is too large.");
    }
    rapidjson::Document document;
    // The iterative parser keeps its nesting on the heap. A recursive one could exhaust the call
    // stack on a long run of opening brackets, which fits easily within the size limit.
    document.Parse<rapidjson::kParseIterativeFlag>(json.data(), json.size());
    if (document.HasParseError())
    {
        throw FormatException(std::string("The save data is not valid JSON: ") +
                              rapidjson::GetParseError_En(document.GetParseError()));
    }
    // FindMember may only be called on an object, so arrays, numbers and other valid JSON must be
    // turned away before the lookups.
    if (!document.IsObject())
    {
        throw FormatException("The save data must be a JSON object.");
    }
    const auto key = document.FindMember("key");
    const auto value = document.FindMember("value");
    // The end test must come first, because an iterator at the end has no value to look at. If a
    // name appears twice, the first one counts.
    if (key == document.MemberEnd() || !key->value.IsString())
    {
        throw FormatException("The save data's \"key\" must be a string.");
    }
    // Both members are checked before the preference is written, so a good key with a bad value
    // stores nothing. The strings are then built from pointer and length, which keeps any text
    // after an escaped null character.
    if (value == document.MemberEnd() || !value->value.IsString())
    {
        throw FormatException("The save data's \"value\" must be a string.");
    }
    ::Engine::PlayerPrefs::SetString(std::string(key->value.GetString(), key->value.GetStringLength()),
                                     std::string(value->value.GetString(), value->value.GetStringLength()));
}

}  // namespace KTOV_Lumen::Slot
