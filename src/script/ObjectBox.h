// ObjectBox: the userdata through which Lua holds one bound C++ object.
#pragma once

#include <lua.hpp>

#include <memory>

#include "kestrel/engine/object/Ref.h"
#include "kestrel/script/ClassInfo.h"

namespace Script
{

// A bound object as Lua holds it: the class it was pushed as, a pointer typed as that class, and
// the share that keeps a shared object alive (none for plain pointers). An engine object is held
// through its weak handle and reads as gone once the engine has destroyed it.
struct ObjectBox
{
    const ClassInfo* cls;
    void* ptr;
    std::shared_ptr<void> owner;
    Engine::Ref<Engine::Object> engineObject;
    bool isEngineObject = false;

    // The object, or null once it is gone (destroyed engine object, finalized userdata).
    void* Get() const { return ptr != nullptr && (!isEngineObject || engineObject) ? ptr : nullptr; }

    // The box at idx, or null when the value there is not a bound object. Never raises.
    static ObjectBox* At(lua_State* L, int idx);

    // Pushes the userdata of the object p (typed as cls) and returns its box: the one Lua already
    // holds for the object when there is one, else a new, unowned one. The caller then gives it
    // its share or engine handle: doing that after the allocations means a raise here never skips
    // a C++ destructor. `key` is the object's identity (its most-derived address). Allocates, so
    // it may raise: call it in a protected step.
    static ObjectBox* Push(lua_State* L, const ClassInfo* cls, void* p, const void* key);

    // Tags a metatable as the metatable of cls (the table on top of the stack).
    static void TagMetatable(lua_State* L, const ClassInfo* cls);

    // Metamethods of every bound class.
    static int Index(lua_State* L);
    static int NewIndex(lua_State* L);
    static int Gc(lua_State* L);
    static int ToString(lua_State* L);
};

}  // namespace Script
