// LuaConvert<T>: how a C++ value goes onto the Lua stack and how a Lua value is read as T.
//
// Get(L, idx) reads without raising a Lua error and throws InvalidCastException (a Lua-style
// message such as "number expected, got string") when the value does not fit. Push(L, v) may
// raise when kRaises is true (it allocates), so such pushes run in a protected step; pushes with
// kRaises false never raise. Conversions of LuaValue, LuaFunction, LuaTable, std::function and
// Delegate live beside those classes.
#pragma once

#include <lua.hpp>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "kestrel/engine/math/Bounds.h"
#include "kestrel/engine/math/Matrix4x4.h"
#include "kestrel/engine/math/Plane.h"
#include "kestrel/engine/math/Quaternion.h"
#include "kestrel/engine/math/Ray.h"
#include "kestrel/engine/math/Rect.h"
#include "kestrel/engine/math/Vector2.h"
#include "kestrel/engine/math/Vector3.h"
#include "kestrel/engine/math/Vector4.h"
#include "kestrel/engine/object/Object.h"
#include "kestrel/engine/object/Ref.h"
#include "kestrel/framework/core/Delegate.h"
#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/TypeName.h"
#include "kestrel/script/ClassRegistry.h"
#include "kestrel/script/LuaState.h"
#include "kestrel/script/ObjectBox.h"
#include "kestrel/script/ValueBox.h"

namespace Script
{

class LuaValue;

template <class T, class Enable = void>
struct LuaConvert;

// Class types with conversions of their own; every other class type is a bound class.
template <class T>
struct IsSpecialClass : std::false_type
{
};
template <>
struct IsSpecialClass<std::string> : std::true_type
{
};
template <>
struct IsSpecialClass<std::string_view> : std::true_type
{
};
template <>
struct IsSpecialClass<std::vector<uint8_t>> : std::true_type
{
};
template <>
struct IsSpecialClass<std::span<const uint8_t>> : std::true_type
{
};
template <>
struct IsSpecialClass<std::vector<std::string>> : std::true_type
{
};
template <>
struct IsSpecialClass<std::map<std::string, std::string>> : std::true_type
{
};
template <class T>
struct IsSpecialClass<std::optional<T>> : std::true_type
{
};
template <class T>
struct IsSpecialClass<std::shared_ptr<T>> : std::true_type
{
};
template <class T>
struct IsSpecialClass<std::function<T>> : std::true_type
{
};
template <class T>
struct IsSpecialClass<VEX::Kestrel::Core::Delegate<T>> : std::true_type
{
};
template <class T>
struct IsSpecialClass<Engine::Ref<T>> : std::true_type
{
};
// Items of the number and vector arrays that travel as Lua sequences (bytes travel as strings
// instead).
template <class T>
constexpr bool IsSequenceItem = std::is_same_v<T, int> || std::is_same_v<T, float> || std::is_enum_v<T> ||
                                std::is_same_v<T, Engine::Vector3>;
template <class T>
requires IsSequenceItem<T>
struct IsSpecialClass<std::vector<T>> : std::true_type
{
};

// The engine's math types: Lua holds them by value (ValueBox), set up by MathValues.
template <class T>
constexpr bool IsValueType =
    std::is_same_v<T, Engine::Vector2> || std::is_same_v<T, Engine::Vector3> ||
    std::is_same_v<T, Engine::Vector4> || std::is_same_v<T, Engine::Quaternion> ||
    std::is_same_v<T, Engine::Matrix4x4> || std::is_same_v<T, Engine::Bounds> ||
    std::is_same_v<T, Engine::Ray> || std::is_same_v<T, Engine::Plane> || std::is_same_v<T, Engine::Rect>;

template <class T>
constexpr bool IsBoundClass =
    std::is_class_v<T> && !IsSpecialClass<T>::value && !IsValueType<T> && !std::is_base_of_v<LuaValue, T>;

namespace Convert
{

// A Lua number as a float: beyond the float range it is an infinity (a plain cast would be
// undefined there).
inline float ToFloat(double v)
{
    if (std::isfinite(v) && std::fabs(v) > FLT_MAX)
    {
        return std::copysign(std::numeric_limits<float>::infinity(), static_cast<float>(v > 0 ? 1 : -1));
    }
    return static_cast<float>(v);
}

// The type of the value at idx as messages name it (a bound object's class name).
const char* TypeNameAt(lua_State* L, int idx);
[[noreturn]] void Mismatch(lua_State* L, int idx, const char* expected);
[[noreturn]] void Fail(const std::string& message);

// A bound object read from the stack: box is null for nil; ptr is null when the object is gone.
struct ObjectRef
{
    void* ptr;
    ObjectBox* box;
};

// The object at idx as a pointer to cls (upcast along the bound bases). Throws for values that are
// neither nil nor an object of cls or a class derived from it.
ObjectRef ObjectAt(lua_State* L, int idx, const ClassInfo* cls, const std::string& typeName);

// Pushes fn as a Lua function that calls it, or nil for an empty fn. Lua holds a share of a copy
// of fn, given back when that function is collected or the VM closes; an exception fn throws
// becomes a Lua error. May raise a Lua error (out of memory) but never throws, so it runs inside
// a protected step.
void PushCallback(lua_State* L, const std::function<void()>& fn) noexcept;

template <class T>
const ClassInfo* ClassOf(lua_State* L)
{
    return LuaState::From(L)->Classes().Find(TypeSlot<T>());
}

template <class T>
const std::string& BoundName(lua_State* L)
{
    const ClassInfo* cls = ClassOf<T>(L);
    return cls != nullptr ? cls->name : VEX::Kestrel::Core::TypeName<T>();
}

// Pushes the userdata of p, known as the most derived bound class of its dynamic type. May raise.
template <class U>
ObjectBox* PushObject(lua_State* L, U* p)
{
    LuaState* state = LuaState::From(L);
    const ClassInfo* cls = state->Classes().Find(TypeSlot<U>());
    if (cls == nullptr)
    {
        luaL_error(L, "class '%s' is not bound", typeid(U).name());
    }
    void* ptr = p;
    const void* key = p;
    if constexpr (std::is_polymorphic_v<U>)
    {
        key = dynamic_cast<const void*>(p);
        if (typeid(*p) != typeid(U))
        {
            const ClassInfo* dynamic = state->Classes().Find(std::type_index(typeid(*p)));
            void* derived = dynamic != nullptr ? dynamic->CastFrom(ptr, cls) : nullptr;
            if (derived != nullptr)
            {
                ptr = derived;
                cls = dynamic;
            }
        }
    }
    ObjectBox* box = ObjectBox::Push(L, cls, ptr, key);
    if constexpr (std::is_base_of_v<Engine::Object, U>)
    {
        if (!box->isEngineObject)
        {
            box->engineObject = Engine::Ref<Engine::Object>(static_cast<Engine::Object*>(p));
            box->isEngineObject = true;
        }
    }
    return box;
}

}  // namespace Convert

template <>
struct LuaConvert<std::nullptr_t>
{
    static constexpr bool kRaises = false;
    static void Push(lua_State* L, std::nullptr_t) noexcept { lua_pushnil(L); }
};

template <>
struct LuaConvert<bool>
{
    static constexpr bool kRaises = false;
    // Lua's truth: nil and false are false, every other value true.
    static bool Get(lua_State* L, int idx) { return lua_toboolean(L, idx) != 0; }
    static void Push(lua_State* L, bool v) noexcept { lua_pushboolean(L, v ? 1 : 0); }
};

template <class T>
struct LuaConvert<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>>
{
    static constexpr bool kRaises = false;

    static T Get(lua_State* L, int idx)
    {
        if (lua_type(L, idx) != LUA_TNUMBER)
        {
            Convert::Mismatch(L, idx, "number");
        }
        int ok = 0;
        lua_Integer v = lua_tointegerx(L, idx, &ok);
        if (!ok)
        {
            Convert::Fail("number has no integer representation");
        }
        if constexpr (std::is_unsigned_v<T> && sizeof(T) == sizeof(lua_Integer))
        {
            // Lua shows unsigned 64-bit values above the signed range as negative integers.
            return static_cast<T>(v);
        }
        else
        {
            if (!std::in_range<T>(v))
            {
                Convert::Fail("number out of range");
            }
            return static_cast<T>(v);
        }
    }

    static void Push(lua_State* L, T v) noexcept { lua_pushinteger(L, static_cast<lua_Integer>(v)); }
};

template <class T>
struct LuaConvert<T, std::enable_if_t<std::is_floating_point_v<T>>>
{
    static constexpr bool kRaises = false;

    static T Get(lua_State* L, int idx)
    {
        if (lua_type(L, idx) != LUA_TNUMBER)
        {
            Convert::Mismatch(L, idx, "number");
        }
        double v = static_cast<double>(lua_tonumberx(L, idx, nullptr));
        if constexpr (std::is_same_v<T, float>)
        {
            return Convert::ToFloat(v);
        }
        return static_cast<T>(v);
    }

    static void Push(lua_State* L, T v) noexcept { lua_pushnumber(L, static_cast<lua_Number>(v)); }
};

// Enums travel as their integer values.
template <class T>
struct LuaConvert<T, std::enable_if_t<std::is_enum_v<T>>>
{
    static constexpr bool kRaises = false;
    using Underlying = std::underlying_type_t<T>;

    static T Get(lua_State* L, int idx) { return static_cast<T>(LuaConvert<Underlying>::Get(L, idx)); }
    static void Push(lua_State* L, T v) noexcept
    {
        LuaConvert<Underlying>::Push(L, static_cast<Underlying>(v));
    }
};

template <>
struct LuaConvert<std::string_view>
{
    static constexpr bool kRaises = true;

    // A view of the Lua string, valid while the value stays on the stack.
    static std::string_view Get(lua_State* L, int idx)
    {
        if (lua_type(L, idx) != LUA_TSTRING)
        {
            Convert::Mismatch(L, idx, "string");
        }
        size_t len = 0;
        const char* s = lua_tolstring(L, idx, &len);
        return std::string_view(s, len);
    }

    static void Push(lua_State* L, std::string_view v) { lua_pushlstring(L, v.data(), v.size()); }
};

template <>
struct LuaConvert<std::string>
{
    static constexpr bool kRaises = true;
    static std::string Get(lua_State* L, int idx)
    {
        return std::string(LuaConvert<std::string_view>::Get(L, idx));
    }
    static void Push(lua_State* L, const std::string& v) { lua_pushlstring(L, v.data(), v.size()); }
};

template <>
struct LuaConvert<const char*>
{
    static constexpr bool kRaises = true;
    static const char* Get(lua_State* L, int idx) { return LuaConvert<std::string_view>::Get(L, idx).data(); }
    static void Push(lua_State* L, const char* v)
    {
        if (v == nullptr)
        {
            lua_pushnil(L);
        }
        else
        {
            lua_pushstring(L, v);
        }
    }
};

template <>
struct LuaConvert<char*> : LuaConvert<const char*>
{
};

// Byte arrays are Lua strings.
template <>
struct LuaConvert<std::span<const uint8_t>>
{
    static constexpr bool kRaises = true;

    static std::span<const uint8_t> Get(lua_State* L, int idx)
    {
        std::string_view s = LuaConvert<std::string_view>::Get(L, idx);
        return std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(s.data()), s.size());
    }

    static void Push(lua_State* L, std::span<const uint8_t> v)
    {
        lua_pushlstring(L, reinterpret_cast<const char*>(v.data()), v.size());
    }
};

template <>
struct LuaConvert<std::vector<uint8_t>>
{
    static constexpr bool kRaises = true;

    static std::vector<uint8_t> Get(lua_State* L, int idx)
    {
        std::span<const uint8_t> s = LuaConvert<std::span<const uint8_t>>::Get(L, idx);
        return std::vector<uint8_t>(s.begin(), s.end());
    }

    static void Push(lua_State* L, const std::vector<uint8_t>& v)
    {
        lua_pushlstring(L, reinterpret_cast<const char*>(v.data()), v.size());
    }
};

// String arrays are Lua sequences of strings (1 to #t, read without metamethods).
template <>
struct LuaConvert<std::vector<std::string>>
{
    static constexpr bool kRaises = true;

    static std::vector<std::string> Get(lua_State* L, int idx)
    {
        if (lua_type(L, idx) != LUA_TTABLE)
        {
            Convert::Mismatch(L, idx, "table of strings");
        }
        idx = lua_absindex(L, idx);
        const lua_Unsigned count = lua_rawlen(L, idx);
        std::vector<std::string> values;
        luaL_checkstack(L, 1, "string array");
        for (lua_Unsigned i = 1; i <= count; ++i)
        {
            lua_rawgeti(L, idx, static_cast<lua_Integer>(i));
            if (lua_type(L, -1) != LUA_TSTRING)
            {
                lua_pop(L, 1);
                Convert::Mismatch(L, idx, "table of strings");
            }
            size_t len = 0;
            const char* text = lua_tolstring(L, -1, &len);
            values.emplace_back(text, len);
            lua_pop(L, 1);
        }
        return values;
    }

    static void Push(lua_State* L, const std::vector<std::string>& v)
    {
        lua_createtable(L, static_cast<int>(std::min<size_t>(v.size(), INT32_MAX)), 0);
        for (size_t i = 0; i < v.size(); ++i)
        {
            lua_pushlstring(L, v[i].data(), v[i].size());
            lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
        }
    }
};

// Int, float, enum and Vector3 arrays are Lua sequences (1 to #t, read without metamethods).
template <class T>
struct LuaConvert<std::vector<T>, std::enable_if_t<IsSequenceItem<T>>>
{
    static constexpr bool kRaises = true;

    static std::vector<T> Get(lua_State* L, int idx)
    {
        if (lua_type(L, idx) != LUA_TTABLE)
        {
            Convert::Mismatch(L, idx, "table");
        }
        idx = lua_absindex(L, idx);
        const lua_Unsigned count = lua_rawlen(L, idx);
        std::vector<T> values;
        luaL_checkstack(L, 1, "array");
        for (lua_Unsigned i = 1; i <= count; ++i)
        {
            lua_rawgeti(L, idx, static_cast<lua_Integer>(i));
            try
            {
                values.push_back(LuaConvert<T>::Get(L, -1));
            }
            catch (...)
            {
                lua_pop(L, 1);
                throw;
            }
            lua_pop(L, 1);
        }
        return values;
    }

    static void Push(lua_State* L, const std::vector<T>& v)
    {
        lua_createtable(L, static_cast<int>(std::min<size_t>(v.size(), INT32_MAX)), 0);
        for (size_t i = 0; i < v.size(); ++i)
        {
            LuaConvert<T>::Push(L, v[i]);
            lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
        }
    }
};

// String maps are Lua tables whose keys and values are all strings.
template <>
struct LuaConvert<std::map<std::string, std::string>>
{
    static constexpr bool kRaises = true;

    static std::map<std::string, std::string> Get(lua_State* L, int idx)
    {
        if (lua_type(L, idx) != LUA_TTABLE)
        {
            Convert::Mismatch(L, idx, "table of strings by string");
        }
        idx = lua_absindex(L, idx);
        std::map<std::string, std::string> values;
        luaL_checkstack(L, 2, "string map");
        lua_pushnil(L);
        while (lua_next(L, idx) != 0)
        {
            // Types are checked before any text is read: lua_tolstring on a number key would
            // change the key under lua_next.
            if (lua_type(L, -2) != LUA_TSTRING || lua_type(L, -1) != LUA_TSTRING)
            {
                lua_pop(L, 2);
                Convert::Mismatch(L, idx, "table of strings by string");
            }
            size_t keyLen = 0;
            size_t valueLen = 0;
            const char* key = lua_tolstring(L, -2, &keyLen);
            const char* value = lua_tolstring(L, -1, &valueLen);
            values.insert_or_assign(std::string(key, keyLen), std::string(value, valueLen));
            lua_pop(L, 1);
        }
        return values;
    }

    static void Push(lua_State* L, const std::map<std::string, std::string>& v)
    {
        lua_createtable(L, 0, static_cast<int>(std::min<size_t>(v.size(), INT32_MAX)));
        for (const auto& [key, value] : v)
        {
            lua_pushlstring(L, key.data(), key.size());
            lua_pushlstring(L, value.data(), value.size());
            lua_rawset(L, -3);
        }
    }
};

// nil is the empty optional.
template <class T>
struct LuaConvert<std::optional<T>>
{
    static constexpr bool kRaises = LuaConvert<T>::kRaises;

    static std::optional<T> Get(lua_State* L, int idx)
    {
        if (lua_isnoneornil(L, idx))
        {
            return std::nullopt;
        }
        return LuaConvert<T>::Get(L, idx);
    }

    static void Push(lua_State* L, const std::optional<T>& v)
    {
        if (v)
        {
            LuaConvert<T>::Push(L, *v);
        }
        else
        {
            lua_pushnil(L);
        }
    }
};

// A math value: read as a reference to the value inside its userdata (valid while it stays on the
// stack; a method changing it changes the Lua value), pushed as a new copy.
template <class T>
struct LuaConvert<T, std::enable_if_t<IsValueType<T>>>
{
    static constexpr bool kRaises = true;

    static T& Get(lua_State* L, int idx)
    {
        T* v = ValueBox<T>::At(L, idx);
        if (v == nullptr)
        {
            Convert::Mismatch(L, idx, VEX::Kestrel::Core::TypeName<T>().c_str());
        }
        return *v;
    }

    static void Push(lua_State* L, const T& v) { ValueBox<T>::Push(L, v); }
};

// A bound object read as a reference: nil and destroyed objects are refused. A C++ value of a
// bound class goes to Lua as a shared copy (see PushResult in ClassBinder.h).
template <class T>
struct LuaConvert<T, std::enable_if_t<IsBoundClass<T>>>
{
    static constexpr bool kRaises = true;

    static T& Get(lua_State* L, int idx)
    {
        const std::string& name = Convert::BoundName<T>(L);
        Convert::ObjectRef r = Convert::ObjectAt(L, idx, Convert::ClassOf<T>(L), name);
        if (r.ptr != nullptr)
        {
            return *static_cast<T*>(r.ptr);
        }
        if (r.box != nullptr)
        {
            Convert::Fail("the object of type '" + name + "' has been destroyed");
        }
        Convert::Mismatch(L, idx, name.c_str());
    }

    static void PushShared(lua_State* L, const std::shared_ptr<T>& p)
    {
        ObjectBox* box = Convert::PushObject<T>(L, p.get());
        if (!box->owner)
        {
            box->owner = p;
        }
    }
};

// A plain pointer: nil and destroyed objects read as null; Lua does not keep the object alive.
template <class T>
struct LuaConvert<T*, std::enable_if_t<IsBoundClass<std::remove_const_t<T>>>>
{
    using U = std::remove_const_t<T>;
    static constexpr bool kRaises = true;

    static T* Get(lua_State* L, int idx)
    {
        return static_cast<U*>(
            Convert::ObjectAt(L, idx, Convert::ClassOf<U>(L), Convert::BoundName<U>(L)).ptr);
    }

    static void Push(lua_State* L, T* p)
    {
        if (p == nullptr)
        {
            lua_pushnil(L);
        }
        else
        {
            Convert::PushObject<U>(L, const_cast<U*>(p));
        }
    }
};

// A shared object: its userdata holds a share. Reading one that Lua holds only by plain pointer
// is refused, since no share exists to hand out.
template <class T>
struct LuaConvert<std::shared_ptr<T>>
{
    using U = std::remove_const_t<T>;
    static_assert(IsBoundClass<U>, "shared_ptr converts only for bound classes");
    static constexpr bool kRaises = true;

    static std::shared_ptr<T> Get(lua_State* L, int idx)
    {
        const std::string& name = Convert::BoundName<U>(L);
        Convert::ObjectRef r = Convert::ObjectAt(L, idx, Convert::ClassOf<U>(L), name);
        if (r.ptr == nullptr)
        {
            return nullptr;
        }
        if (!r.box->owner)
        {
            Convert::Fail("the object of type '" + name + "' is not shared");
        }
        return std::shared_ptr<T>(r.box->owner, static_cast<U*>(r.ptr));
    }

    static void Push(lua_State* L, const std::shared_ptr<T>& p)
    {
        if (!p)
        {
            lua_pushnil(L);
            return;
        }
        ObjectBox* box = Convert::PushObject<U>(L, const_cast<U*>(p.get()));
        if (!box->owner)
        {
            box->owner = std::const_pointer_cast<U>(p);
        }
    }
};

// An engine object's weak handle: a destroyed object (or nil) reads as the null handle and
// pushes as nil.
template <class T>
struct LuaConvert<Engine::Ref<T>>
{
    static constexpr bool kRaises = true;

    static Engine::Ref<T> Get(lua_State* L, int idx) { return Engine::Ref<T>(LuaConvert<T*>::Get(L, idx)); }

    static void Push(lua_State* L, const Engine::Ref<T>& ref) { LuaConvert<T*>::Push(L, ref.Get()); }
};

}  // namespace Script
