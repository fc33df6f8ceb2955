// Type names and mismatch errors of LuaConvert, and reading bound objects from the stack.
#include "kestrel/script/LuaConvert.h"

#include <new>

#include "kestrel/script/LuaBoundary.h"

namespace Script::Convert
{

namespace
{

using CallbackSlot = std::shared_ptr<const std::function<void()>>;
constexpr const char* kCallbackMetatable = "Script.Callback";

// Gives the share back; the slot stays a valid empty pointer, so a second __gc (a script may
// reach the userdata through the debug library) or a later call finds nothing to run.
int CollectCallback(lua_State* L)
{
    if (auto* slot = static_cast<CallbackSlot*>(luaL_testudata(L, 1, kCallbackMetatable)))
    {
        slot->reset();
    }
    return 0;
}

int CallCallback(lua_State* L)
{
    return Boundary::CallCpp(L,
                             [](lua_State* L) -> int
                             {
                                 // A copy: a collection the callback triggers cannot free it mid-call.
                                 const CallbackSlot fn =
                                     *static_cast<CallbackSlot*>(lua_touserdata(L, lua_upvalueindex(1)));
                                 if (fn)
                                 {
                                     (*fn)();
                                 }
                                 return 0;
                             });
}

}  // namespace

void PushCallback(lua_State* L, const std::function<void()>& fn) noexcept
{
    if (!fn)
    {
        lua_pushnil(L);
        return;
    }
    // The metatable is registered only once it has its __gc, and the slot gets it before it holds
    // anything: a Lua error at any step leaves nothing that is never given back.
    if (luaL_getmetatable(L, kCallbackMetatable) != LUA_TTABLE)
    {
        lua_pop(L, 1);
        lua_createtable(L, 0, 2);
        lua_pushcfunction(L, &CollectCallback);
        lua_setfield(L, -2, "__gc");
        lua_pushstring(L, kCallbackMetatable);
        lua_setfield(L, -2, "__name");
        lua_pushvalue(L, -1);
        lua_setfield(L, LUA_REGISTRYINDEX, kCallbackMetatable);
    }
    auto* slot = new (lua_newuserdatauv(L, sizeof(CallbackSlot), 0)) CallbackSlot();
    lua_pushvalue(L, -2);
    lua_setmetatable(L, -2);
    lua_remove(L, -2);
    bool made = false;
    try
    {
        *slot = std::make_shared<const std::function<void()>>(fn);
        made = true;
    }
    catch (...)
    {
    }
    if (!made)
    {
        // Raised outside the handler, so no exception is in flight when Lua unwinds.
        luaL_error(L, "not enough memory for a callback");
    }
    lua_pushcclosure(L, &CallCallback, 1);
}

const char* TypeNameAt(lua_State* L, int idx)
{
    if (ObjectBox* box = ObjectBox::At(L, idx))
    {
        return box->cls->name.c_str();
    }
    // A value's metatable names its type (the name lives on in the metatable). Raw lookups by a
    // light key: nothing here allocates, so nothing raises.
    if (lua_type(L, idx) == LUA_TUSERDATA && lua_getmetatable(L, idx))
    {
        const char* name = nullptr;
        if (lua_rawgetp(L, -1, &kValueNameKey) == LUA_TSTRING)
        {
            name = lua_tostring(L, -1);
        }
        lua_pop(L, 2);
        if (name != nullptr)
        {
            return name;
        }
    }
    return luaL_typename(L, idx);
}

void Mismatch(lua_State* L, int idx, const char* expected)
{
    throw VEX::Kestrel::Core::InvalidCastException(std::string(expected) + " expected, got " +
                                                   TypeNameAt(L, idx));
}

void Fail(const std::string& message)
{
    throw VEX::Kestrel::Core::InvalidCastException(message);
}

ObjectRef ObjectAt(lua_State* L, int idx, const ClassInfo* cls, const std::string& typeName)
{
    if (cls == nullptr)
    {
        Fail("class '" + typeName + "' is not bound");
    }
    if (lua_isnoneornil(L, idx))
    {
        return {nullptr, nullptr};
    }
    ObjectBox* box = ObjectBox::At(L, idx);
    if (box == nullptr || !box->cls->IsA(cls))
    {
        Mismatch(L, idx, cls->name.c_str());
    }
    void* p = box->Get();
    return {p != nullptr ? box->cls->CastTo(p, cls) : nullptr, box};
}

}  // namespace Script::Convert
