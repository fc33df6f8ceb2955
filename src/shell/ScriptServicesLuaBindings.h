// ScriptServicesLuaBindings: exposes the script services' plain classes to Lua
// (CS.<namespace>.<class>): the asset facade with the accessors and the updater it hands out, and
// WebManager's ResponseData and ResponseType; run from the shell's registration entry
// (ShellTypes.h). WebManager and the local image cache declare themselves.
#pragma once

namespace Script
{
class LuaEnv;
}

namespace KTOV_Lumen::Slot
{

// Lua callbacks given to these services run as protected calls; a Lua error in one is logged and
// the service goes on. Asset ids and paths share one name (LoadAsset, GetAssetResourceGroupId),
// told apart by the Lua type of the first argument.
class ScriptServicesLuaBindings
{
public:
    ScriptServicesLuaBindings() = delete;

    static void Register(Script::LuaEnv& env);
};

}  // namespace KTOV_Lumen::Slot
