// EngineLuaBindings: exposes the engine's base classes to Lua (CS.Engine.Object, .GameObject,
// .Component, .Transform), as the binding layer's generated exports of the engine do.
#pragma once

namespace Script
{

class LuaEnv;

// Every library's export binds its classes on these bases and calls Register first; calling it
// again in the same VM changes nothing (members others added to these classes stay). Object has
// name; GameObject activeSelf and SetActive; Component gameObject and transform.
class EngineLuaBindings
{
public:
    EngineLuaBindings() = delete;

    static void Register(LuaEnv& env);
};

}  // namespace Script
