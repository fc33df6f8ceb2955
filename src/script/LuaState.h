// LuaState: the per-VM state shared by the VM's owner and every reference into it.
#pragma once

#include <lua.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Script
{

class ClassRegistry;
class LuaAllocator;

// One Lua VM and what the binding layer keeps beside it (require loaders, bound classes). LuaEnv
// owns it; LuaValue, LuaFunction and LuaTable share it, so they read it as closed after Dispose
// instead of touching a freed lua_State.
class LuaState : public std::enable_shared_from_this<LuaState>
{
public:
    // A custom require loader: given the module name (which it may rewrite; the chunk is named after
    // the rewritten name), returns the chunk's bytes, or nothing to let the next searcher try.
    using Loader = std::function<std::optional<std::vector<uint8_t>>(std::string& moduleName)>;

    // Takes ownership of L (a fresh main thread) and of the allocator it was made with, which must
    // outlive it, and records itself in L's extra space.
    LuaState(lua_State* L, std::unique_ptr<LuaAllocator> allocator);
    ~LuaState();
    LuaState(const LuaState&) = delete;
    LuaState& operator=(const LuaState&) = delete;

    // The state of the VM that thread L belongs to (L must belong to a VM made by LuaEnv).
    static LuaState* From(lua_State* L) { return *static_cast<LuaState**>(lua_getextraspace(L)); }

    // The main thread; null once closed.
    lua_State* Main() const { return m_L; }
    bool IsOpen() const { return m_L != nullptr && !m_Closing; }

    // Closes the VM now, or, when C++ is inside a call into this VM (Lua asked to dispose its own
    // VM), as soon as the outermost call returns. New calls fail from this moment.
    void Close();

    // Gives a registry reference back. Safe from any thread and after Close: off the VM's thread
    // the reference is queued and released by the next DrainReleasedRefs.
    void ReleaseRef(int ref) noexcept;
    void DrainReleasedRefs() noexcept;

    ClassRegistry& Classes() { return *m_Classes; }
    std::vector<Loader>& Loaders() { return m_Loaders; }

    // Scope of one call from C++ into the VM: fails with LuaException when the VM is closed, keeps
    // the state alive, restores the stack top on exit and finishes a close requested meanwhile.
    class Entry
    {
    public:
        explicit Entry(std::shared_ptr<LuaState> state);
        ~Entry();
        Entry(const Entry&) = delete;
        Entry& operator=(const Entry&) = delete;

        lua_State* L() const { return m_L; }
        LuaState& State() const { return *m_State; }

    private:
        std::shared_ptr<LuaState> m_State;
        lua_State* m_L;
        int m_Top;
    };

private:
    void CloseNow() noexcept;

    // Declared first: the VM's blocks live in it until lua_close.
    std::unique_ptr<LuaAllocator> m_Allocator;
    lua_State* m_L;
    int m_OwnerThread;
    int m_Depth = 0;
    bool m_Closing = false;
    std::mutex m_ReleasedLock;
    std::vector<int> m_Released;
    std::unique_ptr<ClassRegistry> m_Classes;
    std::vector<Loader> m_Loaders;
};

}  // namespace Script
