// LuaHelpersLuaBindings: the Lua side of the helpers that is not a class declaration: the
// run-time types, the collections and the IsNull extension on every engine object.
#pragma once

namespace Script
{
class LuaEnv;
}

class LuaHelpersLuaBindings
{
public:
    LuaHelpersLuaBindings() = delete;

    static void Register(Script::LuaEnv& env);
};
