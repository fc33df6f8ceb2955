// GameLuaBindings: the class binder calls for the settings records, the error dialog and the launch's
// status and records.
#include "kestrel/game/GameLuaBindings.h"

#include <string>

#include "kestrel/engine/object/Object.h"
#include "kestrel/game/ClientConfig.h"
#include "kestrel/game/ErrorTriggerSimpleDialog.h"
#include "kestrel/game/GameLaunch.h"
#include "kestrel/script/ClassBinder.h"
#include "kestrel/script/EnumBinder.h"
#include "kestrel/script/LuaEnv.h"

namespace KTOV_Lumen::Slot
{

using Script::ClassBinder;
using Script::EnumBinder;

namespace
{

// Builds the Lua view of the game's plain types by chaining calls on temporary binder objects,
// each tying a script-facing name to a C++ member or enumerator. Register is the entry point and
// passes one LuaEnv to both helpers, which share no other state. The strings are what scripts use,
// so a C++ member can be renamed freely while a changed string breaks the scripts that name it.
void RegisterSettings(Script::LuaEnv& env)
{
    // Lua names are case sensitive, so the two entries stay apart: forceEditorMode is bound as the
    // field itself, ForceEditorMode as a property.
    ClassBinder<ClientConfig::LuaConfig>(env, "KTOV_Lumen.Slot.ClientConfig.LuaConfig")
        .Field("forceEditorMode", &ClientConfig::LuaConfig::forceEditorMode)
        .Property("ForceEditorMode", &ClientConfig::LuaConfig::ForceEditorMode);
    ClassBinder<ClientConfig::DebuggerConfig>(env, "KTOV_Lumen.Slot.ClientConfig.DebuggerConfig")
        .Field("LogNodePoolCapacity", &ClientConfig::DebuggerConfig::LogNodePoolCapacity);
    ClassBinder<ErrorTriggerSimpleDialog>(env, "KTOV_Lumen.Slot.ErrorTriggerSimpleDialog")
        .Method("TraceErrorReport", &ErrorTriggerSimpleDialog::TraceErrorReport)
        .Method("QuitGame", &ErrorTriggerSimpleDialog::QuitGame);
}

void RegisterGameLaunch(Script::LuaEnv& env)
{
    // The list is kept by hand: a status added to the enum has to be added here too, and in
    // GameLaunchStatusName.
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

    // The event goes back to its pool after dispatch and is reset to Init and 0, so a script that
    // needs the values later has to copy them inside its handler.
    ClassBinder<GameLaunchProgressEventArgs>(env, "GameLaunchProgressEventArgs")
        .StaticProperty("TheEventId", &GameLaunchProgressEventArgs::TheEventId)
        .Property("EventId", &GameLaunchProgressEventArgs::EventId)
        .Field("GameLaunchStatus", &GameLaunchProgressEventArgs::GameLaunchStatus)
        .Field("CurrentStatusProgress", &GameLaunchProgressEventArgs::CurrentStatusProgress)
        .Field("Immediately", &GameLaunchProgressEventArgs::Immediately);

    using Info = GameLaunch::ResourceUpdateInfo;
    // IndexCrc32 is unsigned and can reach 4294967295, past the range of the int fields beside it.
    ClassBinder<Info>(env, "GameLaunch.ResourceUpdateInfo")
        .Field("InternalResourceVersion", &Info::InternalResourceVersion)
        .Field("IndexFileSize", &Info::IndexFileSize)
        .Field("IndexCrc32", &Info::IndexCrc32);
}

}  // namespace

void GameLuaBindings::Register(Script::LuaEnv& env)
{
    RegisterSettings(env);
    RegisterGameLaunch(env);
}

}  // namespace KTOV_Lumen::Slot
