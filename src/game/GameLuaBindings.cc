// GameLuaBindings: the class binder calls for the composition root and the launch.
#include "game/GameLuaBindings.h"

#include <string>

#include "engine/object/GameObject.h"
#include "engine/object/Object.h"
#include "engine/ui/CanvasScaler.h"
#include "framework/asset/engine/AssetManager.h"
#include "framework/asset/engine/DownloadManager.h"
#include "framework/core/engine/EventManager.h"
#include "framework/core/engine/LogCollectionManager.h"
#include "framework/core/engine/RefPoolManager.h"
#include "game/ClientConfig.h"
#include "game/ErrorTriggerSimpleDialog.h"
#include "game/GameEntry.h"
#include "game/GameLaunch.h"
#include "game/GameLuaBindingsLang.h"
#include "game/GameUtilityLuaBindings.h"
#include "game/LaunchUiLuaBindings.h"
#include "game/LoadingIconController.h"
#include "game/UILaunch.h"
#include "online/NativeCallbackManager.h"
#include "online/NetworkManager.h"
#include "online/OnlineLuaBindings.h"
#include "script/ClassBinder.h"
#include "script/EnumBinder.h"
#include "script/LuaEnv.h"
#include "script/LuaValue.h"
#include "shell/AssetExtension.h"
#include "shell/ScriptServicesLuaBindings.h"
#include "shell/ShellLuaBindings.h"
#include "shell/TableManager.h"
#include "shell/TextManager.h"
#include "ui/AvoidClick.h"
#include "ui/CanvasScalerAdapter.h"
#include "ui/ScreenSafeAreaAdaptionManager.h"
#include "ui/ScreenUiLuaBindings.h"
#include "ui/SlotUiLuaBindings.h"
#include "ui/UIBlockPool.h"

namespace KTOV_Lumen::Slot
{

using Script::ClassBinder;
using Script::EnumBinder;

namespace
{

void RegisterGameEntry(Script::LuaEnv& env)
{
    ClassBinder<ClientConfig::LuaConfig>(env, "KTOV_Lumen.Slot.ClientConfig.LuaConfig")
        .Field("forceEditorMode", &ClientConfig::LuaConfig::forceEditorMode)
        .Property("ForceEditorMode", &ClientConfig::LuaConfig::ForceEditorMode);
    ClassBinder<ClientConfig::DebuggerConfig>(env, "KTOV_Lumen.Slot.ClientConfig.DebuggerConfig")
        .Field("LogNodePoolCapacity", &ClientConfig::DebuggerConfig::LogNodePoolCapacity);
    ClassBinder<ClientConfig>(env, "KTOV_Lumen.Slot.ClientConfig")
        .Base<::Engine::Object>()
        .Property(
            "Lua", +[](ClientConfig& c) { return &c.m_Lua; })
        .Property(
            "Debugger", +[](ClientConfig& c) { return &c.m_Debugger; });

    ClassBinder<ErrorTriggerSimpleDialog>(env, "KTOV_Lumen.Slot.ErrorTriggerSimpleDialog")
        .Method("TraceErrorReport", &ErrorTriggerSimpleDialog::TraceErrorReport)
        .Method("QuitGame", &ErrorTriggerSimpleDialog::QuitGame);

    ClassBinder<GameEntry>(env, "KTOV_Lumen.Slot.GameEntry")
        .Base<::Engine::Object>()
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

void RegisterGameLaunch(Script::LuaEnv& env)
{
    EnumBinder<GameLaunchStatus>(env, "GameLaunchStatus")
        .Value("Init", GameLaunchStatus::Init)
        .Value("VersionChecking", GameLaunchStatus::VersionChecking)
        .Value("PreparingAssets", GameLaunchStatus::PreparingAssets)
        .Value("CheckingAssetUpdate", GameLaunchStatus::CheckingAssetUpdate)
        .Value("DoingAssetUpdate", GameLaunchStatus::DoingAssetUpdate)
        .Value("DoingAssetFailed", GameLaunchStatus::DoingAssetFailed)
        .Value("DoingAssetCompleted", GameLaunchStatus::DoingAssetCompleted)
        .Value("LoadingAssets", GameLaunchStatus::LoadingAssets)
        .Value("StartingUpLuaManager", GameLaunchStatus::StartingUpLuaManager)
        .Value("End", GameLaunchStatus::End);

    ClassBinder<GameLaunchProgressEventArgs>(env, "GameLaunchProgressEventArgs")
        .StaticProperty("TheEventId", &GameLaunchProgressEventArgs::TheEventId)
        .Property("EventId", &GameLaunchProgressEventArgs::EventId)
        .Field("GameLaunchStatus", &GameLaunchProgressEventArgs::GameLaunchStatus)
        .Field("CurrentStatusProgress", &GameLaunchProgressEventArgs::CurrentStatusProgress)
        .Field("Immediately", &GameLaunchProgressEventArgs::Immediately);

    using Info = GameLaunch::ResourceUpdateInfo;
    ClassBinder<Info>(env, "GameLaunch.ResourceUpdateInfo")
        .Field("InternalResourceVersion", &Info::InternalResourceVersion)
        .Field("IndexFileSize", &Info::IndexFileSize)
        .Field("IndexCrc32", &Info::IndexCrc32);

    ClassBinder<GameLaunch>(env, "GameLaunch")
        .Base<::Engine::Object>()
        .StaticProperty("Instance", &GameLaunch::Instance)
        .Property("Status", &GameLaunch::Status)
        .Property("SkipVersionChecking", &GameLaunch::SkipVersionChecking,
                  &GameLaunch::SetSkipVersionChecking)
        .Property("SkipResourceChecking", &GameLaunch::SkipResourceChecking,
                  &GameLaunch::SetSkipResourceChecking)
        .Property(
            "ItsResourceUpdateInfo", +[](GameLaunch& l) { return &l.ItsResourceUpdateInfo(); })
        .Property("CommonResourceGroupSizeToUpdate", &GameLaunch::CommonResourceGroupSizeToUpdate)
        .Property("CommonResourceGroupSizeDownloaded", &GameLaunch::CommonResourceGroupSizeDownloaded)
        .Field("UILaunchCoinsCount", &GameLaunch::UILaunchCoinsCount)
        .Static("GetPlatformForVersionCheck", &GameLaunch::GetPlatformForVersionCheck)
        .Method("Init", &GameLaunch::Init)
        .Method("CheckDebugVersion", &GameLaunch::CheckDebugVersion)
        .Method("ShowNetWorkError", &GameLaunch::ShowNetWorkError)
        .Method("OnNetWorkError", &GameLaunch::OnNetWorkError)
        .Method("OnForceUpdate", &GameLaunch::OnForceUpdate)
        .Method("WithResourceGroupUpdate", &GameLaunch::WithResourceGroupUpdate)
        .Method("StartLua", &GameLaunch::StartLua)
        .Method("BeforeStartLua", &GameLaunch::BeforeStartLua);
}

}  // namespace

void GameLuaBindings::Register(Script::LuaEnv& env)
{
    RegisterGameEntry(env);
    RegisterGameLaunch(env);
}

void GameLuaBindings::RegisterAll(Script::LuaEnv& env)
{
    ShellLuaBindings::Register(env);
    ScreenUiLuaBindings::Register(env);
    ScriptServicesLuaBindings::Register(env);
    Networks::OnlineLuaBindings::Register(env);
    GameUtilityLuaBindings::Register(env);
    GameLuaBindingsLang::Register(env);
    SlotUiLuaBindings::Register(env);
    LaunchUiLuaBindings::Register(env);
    Register(env);
}

}  // namespace KTOV_Lumen::Slot
