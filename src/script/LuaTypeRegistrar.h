// LuaTypeRegistrar: the script layer's side of the libraries' registration entries: binds the
// classes they list, each from its one declaration.
#pragma once

#include <initializer_list>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "kestrel/engine/math/Mathf.h"
#include "kestrel/engine/object/Ref.h"
#include "kestrel/engine/object/TypeRegistry.h"
#include "kestrel/framework/core/TypeName.h"
#include "kestrel/script/ClassBinder.h"
#include "kestrel/script/EnumBinder.h"
#include "kestrel/script/LuaEnv.h"
#include "kestrel/script/MathValues.h"

namespace Script
{

class LuaTypeRegistrar;

namespace Detail
{

template <class M>
struct IsRefList : std::false_type
{
};
template <class U>
struct IsRefList<std::vector<::Engine::Ref<U>>> : std::true_type
{
};

}  // namespace Detail

// A class's declaration (T::Describe) as the class binder reads it: fields, properties, methods,
// static members, constants and constructors become Lua members of CS.<TypeName<T>()>; the base
// is bound first (from its own declaration) and chained. Scene-only declarations (records,
// record lists, lists of references, SceneProperty) are not Lua members.
template <class T>
class LuaDescriber
{
public:
    LuaDescriber(LuaTypeRegistrar& registrar, ClassBinder<T>& binder)
        : m_Registrar(registrar), m_Binder(binder)
    {
    }

    template <class B>
    LuaDescriber& Base();

    template <class M, class C>
    LuaDescriber& Field(const std::string& name, M C::*member)
    {
        static_assert(std::is_base_of_v<C, T>, "the field must belong to the class or a base");
        if constexpr (!Detail::IsRefList<M>::value)
        {
            m_Binder.Field(name, static_cast<M T::*>(member));
        }
        return *this;
    }
    // A record or a record list: scene only.
    template <class M, class C, class Declare>
    LuaDescriber& Field(const std::string&, M C::*, Declare&&)
    {
        return *this;
    }
    template <class... A>
    LuaDescriber& SceneProperty(const std::string&, A&&...)
    {
        return *this;
    }

    template <class... A>
    LuaDescriber& Property(const std::string& name, A... accessors)
    {
        m_Binder.Property(name, accessors...);
        return *this;
    }
    template <class F>
    LuaDescriber& Method(const std::string& name, F fn)
    {
        m_Binder.Method(name, fn);
        return *this;
    }
    template <class F>
    LuaDescriber& Static(const std::string& name, F fn)
    {
        m_Binder.Static(name, fn);
        return *this;
    }
    LuaDescriber& StaticVarargs(const std::string& name, int (*fn)(lua_State*))
    {
        m_Binder.StaticVarargs(name, fn);
        return *this;
    }
    LuaDescriber& MethodVarargs(const std::string& name, int (*fn)(lua_State*))
    {
        m_Binder.MethodVarargs(name, fn);
        return *this;
    }
    template <class... A>
    LuaDescriber& StaticProperty(const std::string& name, A... accessors)
    {
        m_Binder.StaticProperty(name, accessors...);
        return *this;
    }
    template <class V>
    LuaDescriber& Constant(const std::string& name, const V& value)
    {
        m_Binder.Constant(name, value);
        return *this;
    }
    template <class... A>
    LuaDescriber& Constructor()
    {
        m_Binder.template Constructor<A...>();
        return *this;
    }

private:
    LuaTypeRegistrar& m_Registrar;
    ClassBinder<T>& m_Binder;
};

// Runs a library's registration entry (see engine/object/SceneTypeRegistrar.h) for one VM. A
// class is bound once per VM, under TypeName<T>(); a base a declaration names is bound on first
// need. Binder blocks (Lua) run as given.
class LuaTypeRegistrar
{
public:
    explicit LuaTypeRegistrar(LuaEnv& env) : m_Env(env) {}

    template <class T>
    LuaTypeRegistrar& Component(const std::string&)
    {
        return Class<T>();
    }
    template <class T>
    LuaTypeRegistrar& Asset(const std::string&)
    {
        return Class<T>();
    }
    // A class declared by T::Describe. The engine's math types (and Mathf) are set up together
    // as Lua values instead (MathValues).
    template <class T>
    LuaTypeRegistrar& Class()
    {
        if constexpr (IsValueType<T> || std::is_same_v<T, ::Engine::Mathf>)
        {
            MathValues::Register(m_Env);
            return *this;
        }
        else
        {
            static_assert(::Engine::Describable<T, LuaDescriber<T>>, "T must declare itself (T::Describe)");
            return Class<T>([](LuaDescriber<T>& d) { T::Describe(d); });
        }
    }
    // A class declared by describe(LuaDescriber<T>&), for classes that carry no declaration.
    template <class T, class Describe>
    LuaTypeRegistrar& Class(Describe&& describe)
    {
        if (m_Env.State()->Classes().Find(TypeSlot<T>()) == nullptr)
        {
            ClassBinder<T> binder(m_Env, VEX::Kestrel::Core::TypeName<T>());
            LuaDescriber<T> d(*this, binder);
            describe(d);
        }
        return *this;
    }
    template <class E>
    LuaTypeRegistrar& Enum(std::initializer_list<std::pair<const char*, E>> values)
    {
        EnumBinder<E> binder(m_Env);
        for (const auto& [name, value] : values)
        {
            binder.Value(name, value);
        }
        return *this;
    }
    template <class F>
    LuaTypeRegistrar& Lua(F&& bind)
    {
        bind(m_Env);
        return *this;
    }

private:
    LuaEnv& m_Env;
};

template <class T>
template <class B>
LuaDescriber<T>& LuaDescriber<T>::Base()
{
    m_Registrar.template Class<B>();
    m_Binder.template Base<B>();
    return *this;
}

}  // namespace Script
