// LuaMessenger: lets scripts join the string-keyed message broadcaster that the car scene's
// components use among themselves: delegates of a registered type per message name, listeners
// added and removed, broadcasts of one to three values converted for the listeners.
#pragma once

#include <lua.hpp>

#include <any>
#include <memory>
#include <string>

#include "kestrel/script/ScriptType.h"
#include "kestrel/shell/LuaHelperCollections.h"

class LuaMessenger
{
public:
    LuaMessenger() = delete;

    template <class D>
    static void Describe(D& d)
    {
        d.StaticProperty("MessageNameTypeMap", &MessageNameTypeMap, &SetMessageNameTypeMap)
            .StaticVarargs("CreateDelegate", &LuaCreateDelegate)
            .StaticVarargs("AddListener", &LuaAddListener)
            .StaticVarargs("RemoveListener", &LuaRemoveListener)
            .StaticVarargs("Broadcast", &LuaBroadcast)
            .StaticVarargs("CastType", &LuaCastType);
    }

    // Message name -> the delegate type its listeners take; scripts fill it. Made on first use
    // (its key and value types belong to no VM) and dropped with the global state.
    static std::shared_ptr<KTOV_Lumen::Slot::ScriptDictionary> MessageNameTypeMap();
    // A null map is refused (ArgumentNullException).
    static void SetMessageNameTypeMap(std::shared_ptr<KTOV_Lumen::Slot::ScriptDictionary> map);
    static void Reset();

    // The Lua value at idx converted for a parameter of `type`: primitive types by the general
    // conversion (floating to integer rounds half to even; a value out of range is an overflow,
    // never wrapped), every other type as the binding reads it. When it does not convert, logs
    // the failure and returns the value unchanged (a LuaValue).
    static std::any CastType(lua_State* L, const Script::ScriptType& type, int idx);

private:
    static int LuaCreateDelegate(lua_State* L);
    static int LuaAddListener(lua_State* L);
    static int LuaRemoveListener(lua_State* L);
    static int LuaBroadcast(lua_State* L);
    static int LuaCastType(lua_State* L);
};
