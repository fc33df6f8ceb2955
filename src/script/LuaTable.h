// LuaTable: a Lua table held from C++, read and written by key.
#pragma once

#include <cstdint>
#include <type_traits>

#include "kestrel/script/LuaFunction.h"
#include "kestrel/script/LuaValue.h"

namespace Script
{

// A reference to a Lua table. Get and Set run as protected calls and honour metamethods, so a
// failing __index or __newindex comes back as a LuaException.
class LuaTable : public LuaValue
{
public:
    LuaTable() = default;

    // The table (or nil) at idx; throws InvalidCastException for other values.
    static LuaTable FromStack(lua_State* L, int idx)
    {
        return LuaTable(FromStackChecked(L, idx, LUA_TTABLE, "table"));
    }

    // t[key] as T; a missing key reads as nil (so as an empty optional, function or table).
    template <class T, class K>
    T Get(const K& key) const;

    // t[key] = value.
    template <class K, class V>
    void Set(const K& key, const V& value) const;

    // The raw length (#t without __len).
    int64_t Length() const;

private:
    explicit LuaTable(LuaValue value) : LuaValue(std::move(value)) {}

    void CheckTable() const;
};

template <class T, class K>
T LuaTable::Get(const K& key) const
{
    using D = std::remove_cvref_t<T>;
    static_assert(!std::is_same_v<D, std::string_view> && !std::is_same_v<D, std::span<const uint8_t>> &&
                      !std::is_same_v<D, const char*>,
                  "a view would outlive the value on the stack");
    CheckTable();
    LuaState::Entry entry(m_Cell->state);
    lua_State* L = entry.L();
    int msgh = Boundary::PushMessageHandler(L, 4);
    const LuaTable* self = this;
    auto step = [self, &key](lua_State* L) noexcept -> int
    {
        self->PushTo(L);
        LuaConvert<std::decay_t<K>>::Push(L, key);
        lua_gettable(L, -2);
        return 1;
    };
    int status = Boundary::Protect(L, 0, 1, step, msgh);
    if (status != LUA_OK)
    {
        throw Boundary::PopError(L, status, true);
    }
    return LuaConvert<D>::Get(L, -1);
}

template <class K, class V>
void LuaTable::Set(const K& key, const V& value) const
{
    CheckTable();
    LuaState::Entry entry(m_Cell->state);
    lua_State* L = entry.L();
    int msgh = Boundary::PushMessageHandler(L, 4);
    const LuaTable* self = this;
    decltype(Detail::PrepareArg(value)) prepared = Detail::PrepareArg(value);
    auto step = [self, &key, &prepared](lua_State* L) noexcept -> int
    {
        self->PushTo(L);
        LuaConvert<std::decay_t<K>>::Push(L, key);
        LuaConvert<std::decay_t<decltype(prepared)>>::Push(L, prepared);
        lua_settable(L, -3);
        return 0;
    };
    int status = Boundary::Protect(L, 0, 0, step, msgh);
    if (status != LUA_OK)
    {
        throw Boundary::PopError(L, status, true);
    }
}

}  // namespace Script
