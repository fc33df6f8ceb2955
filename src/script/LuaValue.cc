// LuaValue: making registry references in a protected step, and pushing them back.
#include "kestrel/script/LuaValue.h"

namespace Script
{

// The cell is made first and the registry reference second, so a failure in either step leaves no
// slot behind.
LuaValue LuaValue::FromStack(lua_State* L, int idx)
{
    idx = lua_absindex(L, idx);
    int type = lua_type(L, idx);
    LuaState* state = LuaState::From(L);
    LuaValue value;
    if (type == LUA_TNONE || type == LUA_TNIL)
    {
        value.m_Cell = std::make_shared<const Cell>(state->shared_from_this(), LUA_REFNIL, LUA_TNIL, nullptr);
        return value;
    }
    // It starts at LUA_NOREF because luaL_ref may raise for lack of memory; unwinding then
    // destroys a cell that owns no slot.
    auto cell = std::make_shared<Cell>(state->shared_from_this(), LUA_NOREF, type, lua_topointer(L, idx));
    int ref = LUA_NOREF;
    auto step = [&ref](lua_State* L) noexcept -> int
    {
        ref = luaL_ref(L, LUA_REGISTRYINDEX);
        return 0;
    };
    lua_pushvalue(L, idx);
    int status = Boundary::Protect(L, 1, 0, step);
    if (status != LUA_OK)
    {
        throw Boundary::PopError(L, status, false);
    }
    cell->ref = ref;
    value.m_Cell = std::move(cell);
    return value;
}

LuaValue LuaValue::FromStackChecked(lua_State* L, int idx, int type, const char* expected)
{
    // Nil and an absent argument pass whatever type is expected; FromStack turns both into a nil
    // reference.
    int actual = lua_type(L, idx);
    if (actual != type && actual != LUA_TNIL && actual != LUA_TNONE)
    {
        Convert::Mismatch(L, idx, expected);
    }
    return FromStack(L, idx);
}

void LuaValue::PushTo(lua_State* L) const noexcept
{
    // A reference number means something only in the VM that issued it; elsewhere the same number
    // could name an unrelated value.
    if (!m_Cell || m_Cell->ref == LUA_REFNIL || m_Cell->ref == LUA_NOREF || !m_Cell->state->IsOpen() ||
        LuaState::From(L) != m_Cell->state.get())
    {
        lua_pushnil(L);
        return;
    }
    lua_rawgeti(L, LUA_REGISTRYINDEX, m_Cell->ref);
}

}  // namespace Script
