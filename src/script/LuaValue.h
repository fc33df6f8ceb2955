// LuaValue: a reference from C++ to any Lua value, held in the VM's registry.
#pragma once

#include <lua.hpp>

#include <memory>
#include <string_view>
#include <type_traits>

#include "kestrel/script/LuaBoundary.h"
#include "kestrel/script/LuaConvert.h"
#include "kestrel/script/LuaState.h"

namespace Script
{

// Keeps one Lua value alive for C++ (copies share the reference). Once the VM is disposed it
// reads as dead: converting or calling through it throws LuaException, never touches freed memory.
class LuaValue
{
public:
    LuaValue() = default;

    // The value at idx of a VM made by LuaEnv. Throws LuaException when Lua is out of memory.
    static LuaValue FromStack(lua_State* L, int idx);

    // LUA_TNIL, LUA_TNUMBER, ... of the value (LUA_TNIL for an empty reference).
    int Type() const { return m_Cell ? m_Cell->type : LUA_TNIL; }
    bool IsNil() const { return Type() == LUA_TNIL; }
    // Whether the VM the value lives in is still open.
    bool IsAlive() const { return m_Cell && m_Cell->state->IsOpen(); }
    // Identity of a table, function, userdata, thread or string (stable while referenced).
    const void* Pointer() const { return m_Cell ? m_Cell->pointer : nullptr; }
    LuaState* State() const { return m_Cell ? m_Cell->state.get() : nullptr; }

    // The value as T (see LuaConvert). Throws LuaException once the VM is disposed (or for a
    // default-constructed reference) and InvalidCastException when the value is not a T.
    template <class T>
    T As() const
    {
        using D = std::remove_cvref_t<T>;
        static_assert(!std::is_same_v<D, std::string_view> && !std::is_same_v<D, std::span<const uint8_t>> &&
                          !std::is_same_v<D, const char*>,
                      "a view would outlive the value on the stack");
        if (!m_Cell)
        {
            throw LuaException(kNoVmMessage);
        }
        LuaState::Entry entry(m_Cell->state);
        if (!lua_checkstack(entry.L(), 1))
        {
            throw LuaException("stack overflow");
        }
        PushTo(entry.L());
        return LuaConvert<D>::Get(entry.L(), -1);
    }

    // Pushes the value onto L, or nil when it is empty, dead or lives in another VM. Never raises.
    void PushTo(lua_State* L) const noexcept;

protected:
    struct Cell
    {
        Cell(std::shared_ptr<LuaState> state, int ref, int type, const void* pointer)
            : state(std::move(state)), ref(ref), type(type), pointer(pointer)
        {
        }
        ~Cell() { state->ReleaseRef(ref); }
        Cell(const Cell&) = delete;
        Cell& operator=(const Cell&) = delete;

        std::shared_ptr<LuaState> state;
        int ref;
        int type;
        const void* pointer;
    };

    // Checks that idx holds one of the accepted types (or nil) before referencing it.
    static LuaValue FromStackChecked(lua_State* L, int idx, int type, const char* expected);
    static constexpr const char* kNoVmMessage = "The reference belongs to no Lua VM.";

    std::shared_ptr<const Cell> m_Cell;
};

template <class T>
struct LuaConvert<T, std::enable_if_t<std::is_base_of_v<LuaValue, T>>>
{
    static constexpr bool kRaises = false;
    static T Get(lua_State* L, int idx) { return T::FromStack(L, idx); }
    static void Push(lua_State* L, const T& v) noexcept { v.PushTo(L); }
};

}  // namespace Script
