// ValueBox: the userdata through which Lua holds one engine value (a vector, a quaternion, a
// matrix ...) by copy.
#pragma once

#include <lua.hpp>

#include <type_traits>

namespace Script
{

// Key under which a value type's metatable holds its type name (for messages).
inline const char kValueNameKey = 0;

// A value's userdata: a key saying which type it holds, then the value. No finaliser and no C++
// heap behind it, so a value costs one Lua allocation; Lua code changes it in place (v.x = 1),
// C++ always receives a copy. The key's address also names T's metatable in the registry.
template <class T>
struct ValueBox
{
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

    static inline const char kKey = 0;

    const void* key;
    T value;

    // The value at idx, or null when idx holds anything else. Never raises.
    static T* At(lua_State* L, int idx) noexcept
    {
        void* p = lua_touserdata(L, idx);
        // The size is checked first: the key is read only from userdata large enough to hold it.
        if (p == nullptr || lua_rawlen(L, idx) != sizeof(ValueBox))
        {
            return nullptr;
        }
        auto* box = static_cast<ValueBox*>(p);
        return box->key == &kKey ? &box->value : nullptr;
    }

    // Pushes a copy of v with the metatable at index `metatable`, or T's registered one when 0.
    // Allocates, so it may raise (and does when T is not set up in this VM): only frames without
    // destructors may be below it, or a protected step.
    static void Push(lua_State* L, const T& v, int metatable = 0)
    {
        if (metatable != 0)
        {
            metatable = lua_absindex(L, metatable);
        }
        auto* box = static_cast<ValueBox*>(lua_newuserdatauv(L, sizeof(ValueBox), 0));
        box->key = &kKey;
        box->value = v;
        if (metatable != 0)
        {
            lua_pushvalue(L, metatable);
        }
        else if (lua_rawgetp(L, LUA_REGISTRYINDEX, &kKey) != LUA_TTABLE)
        {
            luaL_error(L, "value type is not set up in this Lua VM");
        }
        lua_setmetatable(L, -2);
    }
};

}  // namespace Script
