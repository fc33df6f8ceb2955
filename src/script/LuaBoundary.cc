// The message handler, error extraction and the pending-error slot of the C++/Lua boundary.
#include "kestrel/script/LuaBoundary.h"

#include <string>

namespace Script::Boundary
{

namespace
{

// Carries an exception's message from RunBody's catch to RaisePending. Being thread-local rather
// than a local variable, it has no destructor for Lua's longjmp to skip.
thread_local std::string t_PendingError;

// Marks the record MessageHandler makes, so PopError never mistakes a script's own error table.
const char kRecordTag = 0;

std::string StringAt(lua_State* L, int idx)
{
    size_t len = 0;
    const char* s = lua_tolstring(L, idx, &len);
    return s ? std::string(s, len) : std::string();
}

}  // namespace

int MessageHandler(lua_State* L) noexcept
{
    if (lua_type(L, 1) != LUA_TSTRING)
    {
        // luaL_callmeta pushes a result only when the metamethod exists. A result that is not a
        // string falls to the else branch, and lua_settop below drops it.
        if (luaL_callmeta(L, 1, "__tostring") && lua_type(L, -1) == LUA_TSTRING)
        {
            lua_replace(L, 1);
        }
        else
        {
            lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
            lua_replace(L, 1);
        }
    }
    lua_settop(L, 1);
    lua_createtable(L, 2, 1);
    lua_pushvalue(L, 1);
    lua_rawseti(L, -2, 1);
    // Level 1 leaves this handler out of the traceback. The message argument is null because the
    // message has its own slot, 1.
    luaL_traceback(L, L, nullptr, 1);
    lua_rawseti(L, -2, 2);
    lua_pushboolean(L, 1);
    lua_rawsetp(L, -2, &kRecordTag);
    return 1;
}

int PushMessageHandler(lua_State* L, int slots)
{
    // The extra slot is for the handler itself.
    if (!lua_checkstack(L, slots + 1))
    {
        throw LuaException("stack overflow");
    }
    lua_pushcfunction(L, &MessageHandler);
    return lua_gettop(L);
}

LuaException PopError(lua_State* L, int status, bool handled)
{
    std::string message;
    std::string traceback;
    bool record = false;
    // Lua does not run the handler for a memory error, so even with handled true the value may be
    // a plain string.
    if (handled && lua_type(L, -1) == LUA_TTABLE)
    {
        // lua_rawgetp pushes a value even when the key is absent (nil), so the pop is
        // unconditional.
        record = lua_rawgetp(L, -1, &kRecordTag) == LUA_TBOOLEAN;
        lua_pop(L, 1);
    }
    if (record)
    {
        lua_rawgeti(L, -1, 1);
        message = StringAt(L, -1);
        // The message now lies on top, so the record has moved to -2.
        lua_rawgeti(L, -2, 2);
        traceback = StringAt(L, -1);
        lua_pop(L, 2);
    }
    else if (lua_type(L, -1) == LUA_TSTRING)
    {
        message = StringAt(L, -1);
    }
    else if (status == LUA_ERRMEM)
    {
        message = "not enough memory";
    }
    else
    {
        message = std::string("(error object is a ") + luaL_typename(L, -1) + " value)";
    }
    // The texts are already copied into C++ strings, so Lua may collect the error value from here
    // on.
    lua_pop(L, 1);
    return LuaException(message, traceback);
}

namespace Detail
{

void SetPendingError(const char* message) noexcept
{
    // The assignment may allocate and throw, which would end the program in a noexcept function;
    // an empty message is kept instead.
    try
    {
        t_PendingError.assign(message ? message : "");
    }
    catch (...)
    {
        t_PendingError.clear();
    }
}

int RaisePending(lua_State* L)
{
    lua_pushlstring(L, t_PendingError.data(), t_PendingError.size());
    return lua_error(L);
}

}  // namespace Detail

}  // namespace Script::Boundary
