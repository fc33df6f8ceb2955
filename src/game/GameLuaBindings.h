// GameLuaBindings: exposes the game's plain classes to Lua: ClientConfig's LuaConfig and
// DebuggerConfig records, ErrorTriggerSimpleDialog, GameLaunchStatus, the launch's progress event
// and GameLaunch.ResourceUpdateInfo; run from the game's registration entry (GameTypes.h). The
// composition root, the launch and the launch screen's components declare themselves.
#pragma once

namespace Script
{
class LuaEnv;
}

namespace KTOV_Lumen::Slot
{

class GameLuaBindings
{
public:
    GameLuaBindings() = delete;

    static void Register(Script::LuaEnv& env);
};

}  // namespace KTOV_Lumen::Slot
