// GameUtilityLuaBindings: exposes GameUtility to Lua (CS.GameUtility) with its time-zone record,
// and QualitySettingUtility (CS.QualitySettingUtility).
#pragma once

namespace Script
{
class LuaEnv;
}

// Scene objects are passed as the bound engine GameObject; string and texture arrays are Lua
// sequences. The engine's and the platform's types must be registered in the VM first.
// OnCleanCarProgressCallback can be set from Lua but reads as nil.
class GameUtilityLuaBindings
{
public:
    GameUtilityLuaBindings() = delete;

    static void Register(Script::LuaEnv& env);
};
