// ClassInfo: what the binding layer knows of one bound C++ class.
#pragma once

#include <lua.hpp>

#include <any>
#include <string>
#include <typeindex>

namespace Script
{

// One bound class: its dotted name, its bound base and the casts to and from it, and the registry
// references of its Lua side (metatable, member tables, identity cache, class table).
struct ClassInfo
{
    ClassInfo(std::string name, std::type_index type) : name(std::move(name)), type(type) {}

    std::string name;
    std::type_index type;
    const ClassInfo* base = nullptr;
    void* (*toBase)(void*) = nullptr;    // this class's pointer -> base's pointer
    void* (*fromBase)(void*) = nullptr;  // base's pointer -> this class's (the object is one of these)

    int metatable = LUA_NOREF;
    int methods = LUA_NOREF;
    int getters = LUA_NOREF;
    int setters = LUA_NOREF;
    int overloads = LUA_NOREF;
    int cache = LUA_NOREF;  // the root class's weak-valued table: object address -> userdata
    int classTable = LUA_NOREF;
    // Static properties, made with the first one: name -> function of no argument / of the value.
    int staticGetters = LUA_NOREF;
    int staticSetters = LUA_NOREF;
    // The indexer, asked for keys that name no member: function of (object, key) / of (object,
    // key, value).
    int indexer = LUA_NOREF;
    int newIndexer = LUA_NOREF;

    // A plain pointer of the class boxed (T*), for callers that know the class only at run time:
    // read from the stack as a parameter T* reads (throws InvalidCastException) and pushed back.
    std::any (*readPointer)(lua_State* L, int idx) = nullptr;
    void (*pushPointer)(lua_State* L, const std::any& p) = nullptr;
    // The object's identity (its most-derived address), null for a null pointer.
    const void* (*pointerIdentity)(const std::any& p) = nullptr;
    std::type_index pointerType = typeid(void);

    bool IsA(const ClassInfo* other) const
    {
        for (const ClassInfo* c = this; c != nullptr; c = c->base)
        {
            if (c == other)
            {
                return true;
            }
        }
        return false;
    }

    // p (a pointer to this class) as a pointer to `target`, an ancestor; null when unrelated.
    void* CastTo(void* p, const ClassInfo* target) const
    {
        const ClassInfo* c = this;
        while (c != nullptr && c != target)
        {
            p = c->toBase(p);
            c = c->base;
        }
        return c != nullptr ? p : nullptr;
    }

    // p (a pointer to the ancestor `from`, whose object is really one of this class) as a pointer
    // to this class; null when `from` is not an ancestor.
    void* CastFrom(void* p, const ClassInfo* from) const
    {
        if (this == from)
        {
            return p;
        }
        if (base == nullptr)
        {
            return nullptr;
        }
        void* b = base->CastFrom(p, from);
        return b != nullptr ? fromBase(b) : nullptr;
    }
};

}  // namespace Script
