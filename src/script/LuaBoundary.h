// How errors cross between C++ and Lua. Lua is C: its errors are longjmps, which must never pass a
// C++ frame that still has destructors to run, and C++ exceptions must never enter Lua's C frames.
//
// - C++ -> Lua: every entry is a lua_pcall (Protect for steps that may raise, such as pushing a
//   string, which allocates), with MessageHandler adding the traceback; PopError turns the error
//   into a LuaException.
// - Lua -> C++: a lua_CFunction runs its C++ work through CallCpp, which catches every exception
//   and raises the Lua error only after the work's frame (and its locals) is gone. The work itself
//   calls only Lua functions that cannot raise, and runs anything that can inside Protect.
#pragma once

#include <lua.hpp>

#include <exception>
#include <type_traits>

#include "kestrel/script/LuaException.h"

namespace Script::Boundary
{

// A CallCpp body returns this after a failed Protect: the error value is on top of the stack.
constexpr int kRaiseTop = -1;
// A CallCpp body never returns this itself: an exception's message is waiting to be raised.
constexpr int kRaisePending = -2;

// Message handler for lua_pcall: replaces the error with a record of its message and traceback.
int MessageHandler(lua_State* L) noexcept;

// Makes room for `slots` more values and pushes MessageHandler; returns its index. Throws
// LuaException when the stack cannot grow.
int PushMessageHandler(lua_State* L, int slots);

// Pops the error value of a failed call (status != LUA_OK) and returns it as a LuaException;
// `handled` says whether MessageHandler ran for it.
LuaException PopError(lua_State* L, int status, bool handled);

template <class F>
int ProtectTrampoline(lua_State* L) noexcept
{
    F& fn = *static_cast<F*>(lua_touserdata(L, 1));
    lua_remove(L, 1);
    return fn(L);
}

// Runs fn(L) (a noexcept callable returning its number of results) under lua_pcall, with the
// nargs values on top of the stack as its arguments. Returns the pcall status; on failure the
// error value is on top. Throws LuaException only when the stack cannot grow.
template <class F>
int Protect(lua_State* L, int nargs, int nresults, F& fn, int msgh = 0)
{
    static_assert(noexcept(fn(L)), "a protected step must not throw into Lua");
    if (!lua_checkstack(L, 3))
    {
        throw LuaException("stack overflow");
    }
    lua_pushcfunction(L, &ProtectTrampoline<F>);
    lua_pushlightuserdata(L, &fn);
    lua_rotate(L, -(nargs + 2), 2);
    return lua_pcall(L, nargs + 1, nresults, msgh);
}

namespace Detail
{

void SetPendingError(const char* message) noexcept;
int RaisePending(lua_State* L);

template <class F>
int RunBody(lua_State* L, F& body) noexcept
{
    try
    {
        return body(L);
    }
    catch (const std::exception& e)
    {
        SetPendingError(e.what());
    }
    catch (...)
    {
        SetPendingError("unknown C++ exception");
    }
    return kRaisePending;
}

}  // namespace Detail

// The C++ side of a lua_CFunction: returns body's result count, or raises the Lua error for an
// exception body threw (or for the error value body left on top with kRaiseTop).
template <class F>
int CallCpp(lua_State* L, F&& body)
{
    int n = Detail::RunBody(L, body);
    if (n >= 0)
    {
        return n;
    }
    if (n == kRaiseTop)
    {
        return lua_error(L);
    }
    return Detail::RaisePending(L);
}

}  // namespace Script::Boundary
