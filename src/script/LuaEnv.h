// LuaEnv: owns one Lua 5.4 VM with the standard libraries, require loaders, built-in modules and
// the global table of bound classes.
#pragma once

#include <lua.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kestrel/script/LuaFunction.h"
#include "kestrel/script/LuaState.h"
#include "kestrel/script/LuaTable.h"
#include "kestrel/script/LuaValue.h"

namespace Script
{

// The VM a host creates, runs text in, ticks every frame and disposes. Every entry into Lua is a
// protected call: Lua errors come back as LuaException (message and traceback). Classes bound
// with ClassBinder hang under the global table CS. Main thread only (references may be dropped
// on any thread).
class LuaEnv
{
public:
    using Loader = LuaState::Loader;

    LuaEnv();
    ~LuaEnv();
    LuaEnv(const LuaEnv&) = delete;
    LuaEnv& operator=(const LuaEnv&) = delete;

    // Adds a require loader, asked after package.preload and before Lua's file searchers, in the
    // order added. The chunk it returns is named "@" + the (possibly rewritten) module name and
    // may be text or a precompiled chunk.
    void AddLoader(Loader loader);

    // Registers a built-in module: require(name) calls opener (a lua_CFunction such as
    // luaopen_pb) once and caches what it returns.
    void AddBuildin(const std::string& name, lua_CFunction opener);

    // Leaves require only package.preload and the custom loaders: no Lua file or native library
    // can then be loaded from disk by name (package.path, package.cpath).
    void RemoveFileSearchers();

    // Runs text (source only) as one chunk named chunkName, with env as its _ENV when given (else
    // the global table), and returns its results.
    std::vector<LuaValue> DoString(std::string_view text, const std::string& chunkName = "chunk",
                                   const LuaTable& env = LuaTable());

    // Per-frame maintenance: releases references dropped on other threads and runs one
    // incremental garbage-collection step.
    void Tick();

    // Closes the VM (at once, or when the outermost call into it returns if Lua itself asked).
    // References into it then fail with LuaException. Safe to call twice.
    void Dispose();
    bool IsDisposed() const { return !m_State->IsOpen(); }

    LuaTable Globals() const;

    // The global `name` as T: a typed std::function, LuaFunction, LuaTable, number, ... A missing
    // global reads as nil (an empty function or table).
    template <class T>
    T GetGlobal(const std::string& name) const
    {
        return Globals().Get<T>(name);
    }

    template <class T>
    void SetGlobal(const std::string& name, const T& value) const
    {
        Globals().Set(name, value);
    }

    const std::shared_ptr<LuaState>& State() const { return m_State; }
    // The main thread, for code that speaks the Lua C API directly; null once disposed.
    lua_State* L() const { return m_State->Main(); }

private:
    std::shared_ptr<LuaState> m_State;
    LuaTable m_Globals;
};

}  // namespace Script
