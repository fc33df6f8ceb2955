// The calls of bound C++ functions from Lua: argument reading, result pushing and the thunks that
// the class binder registers as Lua C functions.
#pragma once

#include <lua.hpp>

#include <cstring>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/script/LuaBoundary.h"
#include "kestrel/script/LuaConvert.h"
#include "kestrel/script/LuaFunction.h"
#include "kestrel/script/LuaTable.h"

namespace Script::Detail
{

template <class... A>
struct TypeList
{
};

template <class Fn>
struct FnTraits;

template <class R, class C, class... A>
struct FnTraits<R (C::*)(A...)>
{
    using Ret = R;
    using Self = C&;
    using Args = TypeList<A...>;
    static constexpr bool kMember = true;
    static constexpr int kArity = static_cast<int>(sizeof...(A));
};
template <class R, class C, class... A>
struct FnTraits<R (C::*)(A...) const> : FnTraits<R (C::*)(A...)>
{
    using Self = const C&;
};
template <class R, class C, class... A>
struct FnTraits<R (C::*)(A...) noexcept> : FnTraits<R (C::*)(A...)>
{
};
template <class R, class C, class... A>
struct FnTraits<R (C::*)(A...) const noexcept> : FnTraits<R (C::*)(A...) const>
{
};
template <class R, class... A>
struct FnTraits<R (*)(A...)>
{
    using Ret = R;
    using Args = TypeList<A...>;
    static constexpr bool kMember = false;
    static constexpr int kArity = static_cast<int>(sizeof...(A));
};
template <class R, class... A>
struct FnTraits<R (*)(A...) noexcept> : FnTraits<R (*)(A...)>
{
};

[[noreturn]] void BadArgument(int idx, const char* function, const char* detail);

// Argument idx as a parameter of type A, or an error naming the argument and the function.
template <class A>
decltype(auto) GetArg(lua_State* L, int idx, const char* function)
{
    try
    {
        return LuaConvert<std::remove_cvref_t<A>>::Get(L, idx);
    }
    catch (const VEX::Kestrel::Core::InvalidCastException& e)
    {
        BadArgument(idx, function, e.what());
    }
}

template <class T>
inline constexpr bool IsTuple = false;
template <class... T>
inline constexpr bool IsTuple<std::tuple<T...>> = true;

template <class T>
inline constexpr bool IsBoundList = false;
template <class T>
inline constexpr bool IsBoundList<std::vector<T>> = IsBoundClass<T>;

template <class R>
int PushResult(lua_State* L, std::remove_reference_t<R>& r);

template <class Tuple, size_t... I>
int PushResults(lua_State* L, Tuple& r, std::index_sequence<I...>)
{
    int count = 0;
    bool ok = ((PushResult<std::tuple_element_t<I, Tuple>>(L, std::get<I>(r)) == 1 && ++count > 0) && ...);
    return ok ? count : Boundary::kRaiseTop;
}

// Pushes a call's result; a value of a bound class goes as a shared copy, a reference to one as
// a plain pointer; a tuple's elements go as that many results, as the engine's out parameters
// come back after the return value. Returns the number of results, or kRaiseTop when a push
// failed.
template <class R>
int PushResult(lua_State* L, std::remove_reference_t<R>& r)
{
    using D = std::remove_cvref_t<R>;
    int status;
    if constexpr (IsTuple<D>)
    {
        if (!lua_checkstack(L, static_cast<int>(std::tuple_size_v<D>)))
        {
            throw LuaException("stack overflow");
        }
        return PushResults(L, r, std::make_index_sequence<std::tuple_size_v<D>>{});
    }
    else if constexpr (IsBoundList<D>)
    {
        // A list of values of a bound class: a sequence of shared copies, from 1.
        using E = typename D::value_type;
        std::vector<std::shared_ptr<E>> copies;
        copies.reserve(r.size());
        for (auto& e : r)
        {
            copies.push_back(std::make_shared<E>(std::move(e)));
        }
        auto step = [&copies](lua_State* L) noexcept -> int
        {
            lua_createtable(L, static_cast<int>(copies.size()), 0);
            for (size_t i = 0; i < copies.size(); ++i)
            {
                LuaConvert<E>::PushShared(L, copies[i]);
                lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
            }
            return 1;
        };
        status = Boundary::Protect(L, 0, 1, step);
    }
    else if constexpr (IsBoundClass<D>)
    {
        if constexpr (std::is_lvalue_reference_v<R>)
        {
            D* p = const_cast<D*>(&r);
            auto step = [p](lua_State* L) noexcept -> int
            {
                LuaConvert<D*>::Push(L, p);
                return 1;
            };
            status = Boundary::Protect(L, 0, 1, step);
        }
        else
        {
            std::shared_ptr<D> copy = std::make_shared<D>(std::move(r));
            auto step = [&copy](lua_State* L) noexcept -> int
            {
                LuaConvert<D>::PushShared(L, copy);
                return 1;
            };
            status = Boundary::Protect(L, 0, 1, step);
        }
    }
    else if constexpr (LuaConvert<D>::kRaises)
    {
        auto step = [&r](lua_State* L) noexcept -> int
        {
            LuaConvert<D>::Push(L, r);
            return 1;
        };
        status = Boundary::Protect(L, 0, 1, step);
    }
    else
    {
        LuaConvert<D>::Push(L, r);
        return 1;
    }
    return status == LUA_OK ? 1 : Boundary::kRaiseTop;
}

template <class R, class... A, class Fn, size_t... I>
int InvokeIndexed(lua_State* L, int first, const char* function, Fn& fn, std::index_sequence<I...>)
{
    std::tuple<decltype(GetArg<A>(L, 0, function))...> args{
        GetArg<A>(L, first + static_cast<int>(I), function)...};
    if constexpr (std::is_void_v<R>)
    {
        std::apply(fn, std::move(args));
        return 0;
    }
    else
    {
        decltype(auto) r = std::apply(fn, std::move(args));
        return PushResult<R>(L, r);
    }
}

// Reads the arguments from `first` on, calls fn with them and pushes its result.
template <class R, class... A, class Fn>
int Invoke(lua_State* L, int first, const char* function, Fn& fn, TypeList<A...>)
{
    if (!lua_checkstack(L, 8))
    {
        throw LuaException("stack overflow");
    }
    return InvokeIndexed<R, A...>(L, first, function, fn, std::index_sequence_for<A...>{});
}

// Upvalue 1 of every thunk holds the bound C++ function (bytes of a function or member pointer),
// upvalue 2 its name for messages.
template <class Fn>
Fn UpvalueFunction(lua_State* L)
{
    Fn fn;
    std::memcpy(static_cast<void*>(&fn), lua_touserdata(L, lua_upvalueindex(1)), sizeof(Fn));
    return fn;
}

inline const char* UpvalueName(lua_State* L)
{
    return lua_tostring(L, lua_upvalueindex(2));
}

// A member function: self is argument 1.
template <class Fn>
int MemberThunk(lua_State* L)
{
    return Boundary::CallCpp(L,
                             [](lua_State* L) -> int
                             {
                                 using T = FnTraits<Fn>;
                                 Fn fn = UpvalueFunction<Fn>(L);
                                 const char* name = UpvalueName(L);
                                 auto& self = GetArg<typename T::Self>(L, 1, name);
                                 auto call = [&](auto&&... a) -> decltype(auto)
                                 { return (self.*fn)(std::forward<decltype(a)>(a)...); };
                                 return Invoke<typename T::Ret>(L, 2, name, call, typename T::Args{});
                             });
}

// A free function (a static function, a constructor, or a method whose first parameter is self).
template <class Fn>
int FreeThunk(lua_State* L)
{
    return Boundary::CallCpp(L,
                             [](lua_State* L) -> int
                             {
                                 using T = FnTraits<Fn>;
                                 Fn fn = UpvalueFunction<Fn>(L);
                                 return Invoke<typename T::Ret>(L, 1, UpvalueName(L), fn, typename T::Args{});
                             });
}

// A function that reads its arguments itself.
inline int VarargsThunk(lua_State* L)
{
    return Boundary::CallCpp(L,
                             [](lua_State* L) -> int { return UpvalueFunction<int (*)(lua_State*)>(L)(L); });
}

// A data member read: a member of a bound class goes to Lua as a copy.
template <class C, class M>
int FieldGetThunk(lua_State* L)
{
    return Boundary::CallCpp(L,
                             [](lua_State* L) -> int
                             {
                                 M C::*member = UpvalueFunction<M C::*>(L);
                                 const C& self = GetArg<const C&>(L, 1, UpvalueName(L));
                                 if constexpr (IsBoundClass<std::remove_cv_t<M>>)
                                 {
                                     std::remove_cv_t<M> copy = self.*member;
                                     return PushResult<std::remove_cv_t<M>>(L, copy);
                                 }
                                 else
                                 {
                                     return PushResult<const M&>(L, self.*member);
                                 }
                             });
}

template <class C, class M>
int FieldSetThunk(lua_State* L)
{
    return Boundary::CallCpp(L,
                             [](lua_State* L) -> int
                             {
                                 M C::*member = UpvalueFunction<M C::*>(L);
                                 const char* name = UpvalueName(L);
                                 C& self = GetArg<C&>(L, 1, name);
                                 self.*member = GetArg<M>(L, 2, name);
                                 return 0;
                             });
}

template <class T, class... A>
std::shared_ptr<T> Construct(A... args)
{
    return std::make_shared<T>(std::forward<A>(args)...);
}

template <class D, class B>
void* UpCast(void* p)
{
    return static_cast<B*>(static_cast<D*>(p));
}

template <class D, class B>
void* DownCast(void* p)
{
    if constexpr (requires(B * b) { static_cast<D*>(b); })
    {
        return static_cast<D*>(static_cast<B*>(p));
    }
    else
    {
        return dynamic_cast<D*>(static_cast<B*>(p));
    }
}

}  // namespace Script::Detail
