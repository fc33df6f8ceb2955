// Delegate<Sig>: a callable with an identity, so listeners can be compared and removed. Two
// delegates are equal when they bind the same function to the same target.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <utility>

namespace VEX::Kestrel::Core
{

template <class Sig>
class Delegate;

template <class R, class... A>
class Delegate<R(A...)>
{
public:
    Delegate() = default;
    Delegate(std::nullptr_t) {}

    // A free or static function: its identity is the function's address.
    Delegate(R (*fn)(A...)) : m_Fn(fn), m_Target(nullptr)
    {
        if (fn)
        {
            SetKey(fn);
        }
        else
        {
            m_Fn = nullptr;
        }
    }

    // A member function bound to an object: identity is the object and the member.
    template <class C>
    Delegate(C* target, R (C::*method)(A...))
        : m_Fn([target, method](A... args) -> R { return (target->*method)(std::forward<A>(args)...); }),
          m_Target(target)
    {
        SetKey(method);
    }

    template <class C>
    Delegate(const C* target, R (C::*method)(A...) const)
        : m_Fn([target, method](A... args) -> R { return (target->*method)(std::forward<A>(args)...); }),
          m_Target(target)
    {
        SetKey(method);
    }

    // Any callable with an explicit identity (target object and a key naming the function), as a
    // script binding gives for a script function.
    Delegate(std::function<R(A...)> fn, const void* target, uintptr_t key) : m_Fn(std::move(fn)), m_Target(target)
    {
        SetKey(key);
    }

    // A callable with an identity of its own: equal only to copies of this delegate.
    template <class F>
    static Delegate FromCallable(F&& f)
    {
        static std::atomic<uintptr_t> s_Next{1};
        return Delegate(std::function<R(A...)>(std::forward<F>(f)), &s_Next,
                        s_Next.fetch_add(1, std::memory_order_relaxed));
    }

    R operator()(A... args) const { return m_Fn(std::forward<A>(args)...); }
    explicit operator bool() const { return static_cast<bool>(m_Fn); }
    const void* Target() const { return m_Target; }

    friend bool operator==(const Delegate& a, const Delegate& b)
    {
        if (!a.m_Fn || !b.m_Fn)
        {
            return !a.m_Fn && !b.m_Fn;
        }
        return a.m_Target == b.m_Target && a.m_Key == b.m_Key;
    }

private:
    template <class K>
    void SetKey(const K& k)
    {
        static_assert(sizeof(K) <= sizeof(m_Key), "function identity does not fit");
        m_Key.fill(0);
        std::memcpy(m_Key.data(), &k, sizeof(K));
    }

    std::function<R(A...)> m_Fn;
    const void* m_Target = nullptr;
    std::array<unsigned char, 2 * sizeof(void*)> m_Key{};
};

}  // namespace VEX::Kestrel::Core
