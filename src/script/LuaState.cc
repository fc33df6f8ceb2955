// LuaState: closing (deferred while C++ is inside the VM) and registry references from any thread.
#include "kestrel/script/LuaState.h"

#include "kestrel/framework/core/ThreadId.h"
#include "kestrel/script/ClassRegistry.h"
#include "kestrel/script/LuaAllocator.h"
#include "kestrel/script/LuaException.h"

namespace Script
{

LuaState::LuaState(lua_State* L, std::unique_ptr<LuaAllocator> allocator)
    : m_Allocator(std::move(allocator)),
      m_L(L),
      m_OwnerThread(VEX::Kestrel::Core::CurrentThreadId()),
      m_Classes(std::make_unique<ClassRegistry>())
{
    *static_cast<LuaState**>(lua_getextraspace(L)) = this;
}

LuaState::~LuaState()
{
    CloseNow();
}

void LuaState::Close()
{
    if (m_L == nullptr)
    {
        return;
    }
    m_Closing = true;
    if (m_Depth == 0)
    {
        CloseNow();
    }
}

void LuaState::CloseNow() noexcept
{
    if (m_L == nullptr)
    {
        return;
    }
    m_Closing = true;
    lua_State* L = m_L;
    // Finalizers run inside lua_close; references they drop must not touch the registry.
    lua_close(L);
    m_L = nullptr;
    std::lock_guard lock(m_ReleasedLock);
    m_Released.clear();
}

void LuaState::ReleaseRef(int ref) noexcept
{
    if (ref == LUA_NOREF || ref == LUA_REFNIL)
    {
        return;
    }
    if (VEX::Kestrel::Core::CurrentThreadId() != m_OwnerThread)
    {
        std::lock_guard lock(m_ReleasedLock);
        try
        {
            m_Released.push_back(ref);
        }
        catch (...)
        {
            // Out of memory: the reference stays until the VM closes.
        }
        return;
    }
    if (m_L == nullptr || m_Closing)
    {
        return;
    }
    // luaL_unref only rewrites existing registry slots: it neither allocates nor raises.
    if (lua_checkstack(m_L, 2))
    {
        luaL_unref(m_L, LUA_REGISTRYINDEX, ref);
    }
}

void LuaState::DrainReleasedRefs() noexcept
{
    std::vector<int> released;
    {
        std::lock_guard lock(m_ReleasedLock);
        released.swap(m_Released);
    }
    if (m_L == nullptr || m_Closing || !lua_checkstack(m_L, 2))
    {
        return;
    }
    for (int ref : released)
    {
        luaL_unref(m_L, LUA_REGISTRYINDEX, ref);
    }
}

LuaState::Entry::Entry(std::shared_ptr<LuaState> state) : m_State(std::move(state)), m_L(nullptr), m_Top(0)
{
    if (!m_State || !m_State->IsOpen())
    {
        throw LuaException(LuaException::kDisposedMessage);
    }
    m_L = m_State->m_L;
    m_Top = lua_gettop(m_L);
    ++m_State->m_Depth;
}

LuaState::Entry::~Entry()
{
    lua_settop(m_L, m_Top);
    if (--m_State->m_Depth == 0 && m_State->m_Closing)
    {
        m_State->CloseNow();
    }
}

}  // namespace Script
