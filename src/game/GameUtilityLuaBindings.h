// GameUtilityLuaBindings: exposes GameUtility to Lua (CS.GameUtility) with its time-zone record.
#pragma once

namespace Script
{
class LuaEnv;
}

// Scene objects are passed as the bound engine GameObject; string arrays are Lua sequences.
// OnCleanCarProgressCallback can be set from Lua but reads as nil.
class GameUtilityLuaBindings
{
public:
    GameUtilityLuaBindings() = delete;

    static void Register(Script::LuaEnv& env);
};
