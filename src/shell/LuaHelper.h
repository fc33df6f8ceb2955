// LuaHelper: what scripts cannot do comfortably through the binding alone: collections and
// delegate types over types named at run time, delegates bound to registered methods found by
// name, and adding a component only when it is missing.
#pragma once

#include <lua.hpp>

#include <vector>

#include "kestrel/engine/object/Component.h"
#include "kestrel/engine/object/GameObject.h"
#include "kestrel/script/ScriptType.h"

class LuaHelper
{
public:
    LuaHelper() = delete;

    template <class D>
    static void Describe(D& d)
    {
        d.StaticVarargs("AddMissingComponent", &LuaAddMissingComponent)
            .StaticVarargs("CreateArrayInstance", &LuaCreateArrayInstance)
            .StaticVarargs("MakeGenericListType", &LuaMakeGenericListType)
            .StaticVarargs("CreateListInstance", &LuaCreateListInstance)
            .StaticVarargs("MakeGenericDictionaryType", &LuaMakeGenericDictionaryType)
            .StaticVarargs("CreateDictionaryInstance", &LuaCreateDictionaryInstance)
            .StaticVarargs("MakeGenericActionType", &LuaMakeGenericActionType)
            .StaticVarargs("MakeGenericCallbackType", &LuaMakeGenericCallbackType)
            .StaticVarargs("CreateActionDelegate", &LuaCreateActionDelegate)
            .StaticVarargs("CreateCallbackDelegate", &LuaCreateCallbackDelegate);
    }

    // The object's component of the class; a new one when it has none. Throws
    // NullReferenceException for a missing object, ArgumentException for a class that is not a
    // registered component.
    static Engine::Component* AddMissingComponent(Engine::GameObject* obj, const Script::ScriptType& type);
    // The family's delegate type over the types (0, 1, 2 or 4 for actions, 0 to 3 for callbacks);
    // ArgumentException (the generic-arity error) for another count.
    static Script::ScriptType MakeGenericActionType(std::vector<Script::ScriptType> types);
    static Script::ScriptType MakeGenericCallbackType(std::vector<Script::ScriptType> types);

private:
    static int LuaAddMissingComponent(lua_State* L);
    static int LuaCreateArrayInstance(lua_State* L);
    static int LuaMakeGenericListType(lua_State* L);
    static int LuaCreateListInstance(lua_State* L);
    static int LuaMakeGenericDictionaryType(lua_State* L);
    static int LuaCreateDictionaryInstance(lua_State* L);
    static int LuaMakeGenericActionType(lua_State* L);
    static int LuaMakeGenericCallbackType(lua_State* L);
    static int LuaCreateActionDelegate(lua_State* L);
    static int LuaCreateCallbackDelegate(lua_State* L);
};
