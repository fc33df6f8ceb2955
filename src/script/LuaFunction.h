// LuaFunction: a Lua function held from C++, callable and convertible to callbacks.
#pragma once

#include <cstdint>
#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>

#include "kestrel/framework/core/Delegate.h"
#include "kestrel/script/LuaValue.h"

namespace Script
{

// A reference to a Lua function. Every call is a protected call on the VM's main thread: a Lua
// error comes back as a LuaException with the Lua message and traceback. Converts to
// std::function and to Delegate; delegates made from the same Lua function of the same VM are
// equal.
class LuaFunction : public LuaValue
{
public:
    LuaFunction() = default;

    // The function (or nil) at idx; throws InvalidCastException for other values.
    static LuaFunction FromStack(lua_State* L, int idx)
    {
        return LuaFunction(FromStackChecked(L, idx, LUA_TFUNCTION, "function"));
    }

    explicit operator bool() const { return !IsNil(); }

    // Calls the function with args; R is void or the type of its first result.
    template <class R = void, class... A>
    R Call(const A&... args) const;

    template <class Sig>
    std::function<Sig> ToFunction() const;

    // A delegate whose identity is this VM and this Lua function.
    template <class Sig>
    VEX::Kestrel::Core::Delegate<Sig> ToDelegate() const;

    template <class R, class... A>
    operator std::function<R(A...)>() const
    {
        return ToFunction<R(A...)>();
    }

    template <class R, class... A>
    operator VEX::Kestrel::Core::Delegate<R(A...)>() const
    {
        return ToDelegate<R(A...)>();
    }

private:
    explicit LuaFunction(LuaValue value) : LuaValue(std::move(value)) {}
};

namespace Detail
{

template <class A>
constexpr bool PushRaises()
{
    using D = std::decay_t<A>;
    if constexpr (IsBoundClass<D>)
    {
        return true;
    }
    else
    {
        return LuaConvert<D>::kRaises;
    }
}

// A value of a bound class goes to Lua as a shared copy, made before the protected step.
template <class A>
decltype(auto) PrepareArg(const A& a)
{
    if constexpr (IsBoundClass<A>)
    {
        return std::make_shared<A>(a);
    }
    else
    {
        return (a);
    }
}

}  // namespace Detail

template <class R, class... A>
R LuaFunction::Call(const A&... args) const
{
    using D = std::remove_cvref_t<R>;
    static_assert(std::is_void_v<R> ||
                      (!std::is_same_v<D, std::string_view> && !std::is_same_v<D, std::span<const uint8_t>> &&
                       !std::is_same_v<D, const char*>),
                  "a view would outlive the result on the stack");
    if (!m_Cell)
    {
        throw LuaException("attempt to call a nil value");
    }
    LuaState::Entry entry(m_Cell->state);
    lua_State* L = entry.L();
    constexpr int kArgs = static_cast<int>(sizeof...(A));
    constexpr int kResults = std::is_void_v<R> ? 0 : 1;
    int msgh = Boundary::PushMessageHandler(L, kArgs + 4);
    PushTo(L);
    int status;
    if constexpr ((Detail::PushRaises<A>() || ...))
    {
        std::tuple<decltype(Detail::PrepareArg(args))...> prepared{Detail::PrepareArg(args)...};
        auto step = [&prepared](lua_State* L) noexcept -> int
        {
            std::apply([L](const auto&... a) { (LuaConvert<std::decay_t<decltype(a)>>::Push(L, a), ...); },
                       prepared);
            lua_call(L, kArgs, kResults);
            return kResults;
        };
        status = Boundary::Protect(L, 1, kResults, step, msgh);
    }
    else
    {
        (LuaConvert<std::decay_t<A>>::Push(L, args), ...);
        status = lua_pcall(L, kArgs, kResults, msgh);
    }
    if (status != LUA_OK)
    {
        throw Boundary::PopError(L, status, true);
    }
    if constexpr (!std::is_void_v<R>)
    {
        return LuaConvert<D>::Get(L, -1);
    }
}

template <class Sig>
std::function<Sig> LuaFunction::ToFunction() const
{
    if (IsNil())
    {
        return {};
    }
    return [self = *this]<class... X>(X&&... args)
    { return self.Call<typename std::function<Sig>::result_type>(args...); };
}

template <class Sig>
VEX::Kestrel::Core::Delegate<Sig> LuaFunction::ToDelegate() const
{
    if (IsNil())
    {
        return {};
    }
    return VEX::Kestrel::Core::Delegate<Sig>(ToFunction<Sig>(), m_Cell->state.get(),
                                             reinterpret_cast<uintptr_t>(m_Cell->pointer));
}

template <class Sig>
struct LuaConvert<std::function<Sig>>
{
    static constexpr bool kRaises = true;

    static std::function<Sig> Get(lua_State* L, int idx)
    {
        return LuaFunction::FromStack(L, idx).ToFunction<Sig>();
    }

    // A C++ action goes to Lua as a function that calls it (see Convert::PushCallback).
    static void Push(lua_State* L, const std::function<Sig>& fn) noexcept requires std::is_same_v<Sig, void()>
    {
        Convert::PushCallback(L, fn);
    }
};

template <class Sig>
struct LuaConvert<VEX::Kestrel::Core::Delegate<Sig>>
{
    static VEX::Kestrel::Core::Delegate<Sig> Get(lua_State* L, int idx)
    {
        return LuaFunction::FromStack(L, idx).ToDelegate<Sig>();
    }
};

}  // namespace Script
