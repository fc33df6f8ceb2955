// Delegate<Sig>: a callable with an identity, so listeners can be compared and removed. Two
// delegates are equal when they bind the same function to the same target.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace VEX::Kestrel::Core
{

template <class Sig>
class Delegate;

// Functions and member functions are called through a small thunk, with no std::function in
// between, so calling one costs what a std::function call costs and copying one never allocates.
// Other callables are shared between copies, as a closure is.
template <class R, class... A>
class Delegate<R(A...)>
{
    using Key = std::array<unsigned char, 2 * sizeof(void*)>;
    using Invoker = R (*)(const Delegate&, A...);

public:
    Delegate() = default;
    Delegate(std::nullptr_t) {}

    // A free or static function: its identity is the function's address.
    Delegate(R (*fn)(A...))
    {
        if (fn)
        {
            SetKey(fn);
            m_Invoke = &InvokeFunction;
        }
    }

    // A member function bound to an object: identity is the object and the member.
    template <class C>
    Delegate(C* target, R (C::*method)(A...)) : m_Target(target)
    {
        SetKey(method);
        m_Invoke = &InvokeMember<C, R (C::*)(A...)>;
    }

    template <class C>
    Delegate(const C* target, R (C::*method)(A...) const) : m_Target(target)
    {
        SetKey(method);
        m_Invoke = &InvokeMember<const C, R (C::*)(A...) const>;
    }

    // Any callable with an explicit identity (target object and a key naming the function), as a
    // script binding gives for a script function.
    Delegate(std::function<R(A...)> fn, const void* target, uintptr_t key) : m_Target(target)
    {
        SetKey(key);
        if (fn)
        {
            m_Callable = std::make_shared<const std::function<R(A...)>>(std::move(fn));
            m_Invoke = &InvokeCallable;
        }
    }

    // A callable with an identity of its own: equal only to copies of this delegate.
    template <class F>
    static Delegate FromCallable(F&& f)
    {
        static std::atomic<uintptr_t> s_Next{1};
        return Delegate(std::function<R(A...)>(std::forward<F>(f)), &s_Next,
                        s_Next.fetch_add(1, std::memory_order_relaxed));
    }

    R operator()(A... args) const { return m_Invoke(*this, std::forward<A>(args)...); }
    explicit operator bool() const { return m_Invoke != nullptr; }
    const void* Target() const { return m_Target; }

    friend bool operator==(const Delegate& a, const Delegate& b)
    {
        if (!a.m_Invoke || !b.m_Invoke)
        {
            return !a.m_Invoke && !b.m_Invoke;
        }
        return a.m_Target == b.m_Target && a.m_Key == b.m_Key;
    }

private:
    template <class K>
    void SetKey(const K& k)
    {
        static_assert(sizeof(K) <= sizeof(Key), "function identity does not fit");
        static_assert(std::is_trivially_copyable_v<K>);
        m_Key.fill(0);
        std::memcpy(m_Key.data(), &k, sizeof(K));
    }

    template <class K>
    K GetKey() const
    {
        K k;
        std::memcpy(&k, m_Key.data(), sizeof(K));
        return k;
    }

    static R InvokeFunction(const Delegate& d, A... args)
    {
        return d.GetKey<R (*)(A...)>()(std::forward<A>(args)...);
    }

    // Called through m_Invoke only. Kept out of line: once GCC inlines it next to a known target
    // of a class without virtual functions, it warns about the never-taken virtual-call branch.
    template <class C, class M>
    [[gnu::noinline]] static R InvokeMember(const Delegate& d, A... args)
    {
        C* target = static_cast<C*>(const_cast<void*>(d.m_Target));
        return (target->*d.GetKey<M>())(std::forward<A>(args)...);
    }

    static R InvokeCallable(const Delegate& d, A... args)
    {
        return (*d.m_Callable)(std::forward<A>(args)...);
    }

    Invoker m_Invoke = nullptr;
    const void* m_Target = nullptr;
    Key m_Key{};
    std::shared_ptr<const std::function<R(A...)>> m_Callable;
};

}  // namespace VEX::Kestrel::Core
