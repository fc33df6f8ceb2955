// GameLuaBindings: exposes the composition root and the launch to Lua, and installs every
// library's Lua exports on a new VM.
#pragma once

namespace Script
{
class LuaEnv;
}

namespace KTOV_Lumen::Slot
{

// GameEntry (CS.KTOV_Lumen.Slot.GameEntry: Instance, its settings and services, the funnel and
// platform operations but onConversionDataSuccess), ClientConfig, GameLaunch (CS.GameLaunch),
// GameLaunchStatus and the launch's progress event.
class GameLuaBindings
{
public:
    GameLuaBindings() = delete;

    static void Register(Script::LuaEnv& env);
    // The exports of every library, lowest layer first, then Register: what the composition root
    // installs with LuaManager::SetEnvInitializer.
    static void RegisterAll(Script::LuaEnv& env);
};

}  // namespace KTOV_Lumen::Slot
