// ClassBinder<T>: exposes a C++ class to Lua as userdata with a metatable, reached through the
// global table of namespaces (CS.<dotted full name>).
#pragma once

#include <lua.hpp>

#include <cstring>
#include <memory>
#include <string>
#include <type_traits>

#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/TypeName.h"
#include "kestrel/script/BoundCall.h"
#include "kestrel/script/ClassRegistry.h"
#include "kestrel/script/LuaEnv.h"

namespace Script
{

// Binds T's constructors, methods, static functions, fields, properties and constants. Overloads
// are told apart by their number of Lua arguments. The same C++ object always comes to Lua as
// the same userdata while Lua holds it. Example:
//
//   ClassBinder<Foo>(env)                        // CS.VEX.Kestrel.Core.Foo
//       .Base<FooBase>()                         // bound before; its members are inherited
//       .Constructor<>()                         // CS...Foo()
//       .Constructor<int, const std::string&>()  // CS...Foo(1, "a")
//       .Method("Add", &Foo::Add)                // foo:Add(2)
//       .Method("Twice", +[](Foo& f, int x) { return 2 * x; })
//       .Static("Create", &Foo::Create)          // CS...Foo.Create()
//       .Field("m_Count", &Foo::m_Count)         // foo.m_Count, foo.m_Count = 3
//       .Property("Name", &Foo::Name, &Foo::SetName)
//       .StaticProperty("Count", &Foo::Count, &Foo::SetCount)  // CS...Foo.Count = 2
//       .Constant("MaxCount", Foo::MaxCount);
template <class T>
class ClassBinder
{
public:
    using Kind = ClassRegistry::MemberKind;

    explicit ClassBinder(LuaEnv& env, const std::string& name = VEX::Kestrel::Core::TypeName<T>())
        : m_State(env.State())
    {
        LuaState::Entry entry(m_State);
        m_Class = &m_State->Classes().Register(entry.L(), TypeSlot<T>(), typeid(T), name);
        if constexpr (IsBoundClass<T>)
        {
            m_State->Classes().SetPointerType(*m_Class, typeid(T*), &ReadPointer, &PushPointer,
                                              &PointerIdentity);
        }
    }

    // Declares B (already bound) as T's base: T's objects have B's members and convert to B.
    template <class B>
    ClassBinder& Base()
    {
        static_assert(std::is_base_of_v<B, T> && !std::is_same_v<B, T>, "B must be a base of T");
        ClassInfo* base = m_State->Classes().Find(TypeSlot<B>());
        if (base == nullptr)
        {
            throw VEX::Kestrel::Core::InvalidOperationException(
                "Base class '" + VEX::Kestrel::Core::TypeName<B>() + "' is not bound.");
        }
        m_State->Classes().SetBase(*m_Class, *base, &Detail::UpCast<T, B>, &Detail::DownCast<T, B>);
        return *this;
    }

    // A constructor taking A...; objects made from Lua are shared and live while Lua holds them.
    template <class... A>
    ClassBinder& Constructor()
    {
        auto fn = &Detail::Construct<T, A...>;
        Add(Kind::Constructor, "New", static_cast<int>(sizeof...(A)), &Detail::FreeThunk<decltype(fn)>, fn);
        return *this;
    }

    // A member function, or a free function whose first parameter is the object (T&, const T&, T*).
    template <class Fn>
    ClassBinder& Method(const std::string& name, Fn fn)
    {
        if constexpr (std::is_class_v<Fn>)
        {
            return Method(name, +fn);
        }
        else
        {
            using Traits = Detail::FnTraits<Fn>;
            if constexpr (Traits::kMember)
            {
                Add(Kind::Method, name, Traits::kArity + 1, &Detail::MemberThunk<Fn>, fn);
            }
            else
            {
                Add(Kind::Method, name, Traits::kArity, &Detail::FreeThunk<Fn>, fn);
            }
            return *this;
        }
    }

    template <class Fn>
    ClassBinder& Static(const std::string& name, Fn fn)
    {
        if constexpr (std::is_class_v<Fn>)
        {
            return Static(name, +fn);
        }
        else
        {
            Add(Kind::Static, name, Detail::FnTraits<Fn>::kArity, &Detail::FreeThunk<Fn>, fn);
            return *this;
        }
    }

    // A data member of T (or of a bound base); read-only when const.
    template <class M, class C>
    ClassBinder& Field(const std::string& name, M C::*member)
    {
        static_assert(std::is_base_of_v<C, T>, "the field must belong to T or a base");
        Add(Kind::Getter, name, 1, &Detail::FieldGetThunk<C, M>, member);
        if constexpr (!std::is_const_v<M>)
        {
            Add(Kind::Setter, name, 2, &Detail::FieldSetThunk<C, M>, member);
        }
        return *this;
    }

    // A read-only property: a getter member function, or a free function of the object.
    template <class G>
    ClassBinder& Property(const std::string& name, G getter)
    {
        AddAccessor(Kind::Getter, name, getter);
        return *this;
    }

    template <class G, class S>
    ClassBinder& Property(const std::string& name, G getter, S setter)
    {
        AddAccessor(Kind::Getter, name, getter);
        AddAccessor(Kind::Setter, name, setter);
        return *this;
    }

    // A static property of the class table: CS...T.name reads getter(), CS...T.name = v calls
    // setter(v) (free functions or captureless lambdas); without a setter, writes fail.
    template <class G>
    ClassBinder& StaticProperty(const std::string& name, G getter)
    {
        AddStatic(Kind::StaticGetter, name, getter);
        return *this;
    }
    template <class G, class S>
    ClassBinder& StaticProperty(const std::string& name, G getter, S setter)
    {
        AddStatic(Kind::StaticGetter, name, getter);
        AddStatic(Kind::StaticSetter, name, setter);
        return *this;
    }
    // For keys that name no member of the class or its bases: obj[key] reads get(obj, key) and
    // obj[key] = v calls set(obj, key, v), as an indexer (map entries, list elements) or a
    // reflective view does. Member functions or free functions of the object; without a setter,
    // writes of such keys fail as for unknown members. Derived classes inherit it.
    template <class G>
    ClassBinder& Indexer(G getter)
    {
        AddIndexer(false, getter);
        return *this;
    }
    template <class G, class S>
    ClassBinder& Indexer(G getter, S setter)
    {
        AddIndexer(false, getter);
        AddIndexer(true, setter);
        return *this;
    }

    // A value of the class table: CS...T.name.
    template <class V>
    ClassBinder& Constant(const std::string& name, const V& value)
    {
        LuaState::Entry entry(m_State);
        auto step = [&value](lua_State* L) noexcept -> int
        {
            LuaConvert<V>::Push(L, value);
            return 1;
        };
        Push(entry.L(), step);
        m_State->Classes().AddValue(entry.L(), m_Class->classTable, name);
        return *this;
    }

    // A static function that reads its own arguments (any number) from the Lua stack and returns
    // its number of results; exceptions become Lua errors as for every bound call. For the few
    // functions whose argument count is open (a list of types, a broadcast's values).
    ClassBinder& StaticVarargs(const std::string& name, int (*fn)(lua_State*))
    {
        Add(Kind::Static, name, 0, &Detail::VarargsThunk, fn);
        return *this;
    }
    // A static function taking `arity` arguments that is a Lua C function already, called without
    // the exception boundary of bound calls: for the few hot paths (vector math) whose frames hold
    // nothing to destroy and which raise with luaL_error.
    ClassBinder& StaticRaw(const std::string& name, int arity, lua_CFunction fn)
    {
        Add(Kind::Static, name, arity, fn, fn);
        return *this;
    }
    // The same as a method: the object is argument 1.
    ClassBinder& MethodVarargs(const std::string& name, int (*fn)(lua_State*))
    {
        Add(Kind::Method, name, 0, &Detail::VarargsThunk, fn);
        return *this;
    }

private:
    static std::any ReadPointer(lua_State* L, int idx) { return std::any(LuaConvert<T*>::Get(L, idx)); }
    static const void* PointerIdentity(const std::any& p)
    {
        const auto* ptr = std::any_cast<T*>(&p);
        if (ptr == nullptr || *ptr == nullptr)
        {
            return nullptr;
        }
        if constexpr (std::is_polymorphic_v<T>)
        {
            return dynamic_cast<const void*>(*ptr);
        }
        else
        {
            return *ptr;
        }
    }
    static void PushPointer(lua_State* L, const std::any& p)
    {
        if (const auto* ptr = std::any_cast<T*>(&p))
        {
            LuaConvert<T*>::Push(L, *ptr);
        }
        else
        {
            lua_pushnil(L);
        }
    }

    template <class F>
    void AddStatic(Kind kind, const std::string& name, F fn)
    {
        if constexpr (std::is_class_v<F>)
        {
            AddStatic(kind, name, +fn);
        }
        else
        {
            Add(kind, name, Detail::FnTraits<F>::kArity, &Detail::FreeThunk<F>, fn);
        }
    }
    template <class F>
    void AddAccessor(Kind kind, const std::string& name, F fn)
    {
        if constexpr (std::is_class_v<F>)
        {
            AddAccessor(kind, name, +fn);
        }
        else if constexpr (Detail::FnTraits<F>::kMember)
        {
            Add(kind, name, 0, &Detail::MemberThunk<F>, fn);
        }
        else
        {
            Add(kind, name, 0, &Detail::FreeThunk<F>, fn);
        }
    }

    template <class F>
    void AddIndexer(bool write, F fn)
    {
        if constexpr (std::is_class_v<F>)
        {
            AddIndexer(write, +fn);
        }
        else
        {
            lua_CFunction thunk;
            if constexpr (Detail::FnTraits<F>::kMember)
            {
                thunk = &Detail::MemberThunk<F>;
            }
            else
            {
                thunk = &Detail::FreeThunk<F>;
            }
            LuaState::Entry entry(m_State);
            PushClosure(entry.L(), m_Class->name + "[]", thunk, fn);
            m_State->Classes().SetIndexer(entry.L(), *m_Class, write);
        }
    }

    template <class F>
    static void Push(lua_State* L, F& step)
    {
        int status = Boundary::Protect(L, 0, 1, step);
        if (status != LUA_OK)
        {
            throw Boundary::PopError(L, status, false);
        }
    }

    // Pushes thunk as a closure over fn (its bytes) and its name for messages.
    template <class Fn>
    static void PushClosure(lua_State* L, const std::string& fullName, lua_CFunction thunk, Fn fn)
    {
        static_assert(std::is_trivially_copyable_v<Fn>);
        auto step = [&](lua_State* L) noexcept -> int
        {
            std::memcpy(lua_newuserdatauv(L, sizeof(Fn), 0), static_cast<const void*>(&fn), sizeof(Fn));
            lua_pushlstring(L, fullName.data(), fullName.size());
            lua_pushcclosure(L, thunk, 2);
            return 1;
        };
        Push(L, step);
    }

    // Registers thunk as a closure over fn as the member name.
    template <class Fn>
    void Add(Kind kind, const std::string& name, int arity, lua_CFunction thunk, Fn fn)
    {
        LuaState::Entry entry(m_State);
        PushClosure(entry.L(), kind == Kind::Constructor ? m_Class->name : m_Class->name + "." + name, thunk,
                    fn);
        m_State->Classes().AddMember(entry.L(), *m_Class, kind, name, arity);
    }

    std::shared_ptr<LuaState> m_State;
    ClassInfo* m_Class;
};

}  // namespace Script
