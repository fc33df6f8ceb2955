// ScriptType: a type as scripts name it at run time (CS.System.Int32, a bound class, a delegate
// type), and ScriptDelegate, a callable of such a delegate type.
#pragma once

#include <lua.hpp>

#include <any>
#include <memory>
#include <span>
#include <string>
#include <typeindex>
#include <vector>

#include "kestrel/framework/core/Delegate.h"
#include "kestrel/script/ClassInfo.h"
#include "kestrel/script/LuaFunction.h"
#include "kestrel/script/LuaValue.h"

namespace Script
{

class LuaEnv;

// What scripts hand in where a type is asked for: the primitive types under CS.System, a bound
// class (its class table or CS.System.Object), System.Type itself, or a delegate type made from
// argument types. Each has the C++ type its values box as (int, std::string, T*, ...), reads
// Lua values strictly as a parameter of that type does and pushes them back.
class ScriptType
{
public:
    // The primitive type codes scripts convert between; every other type is Object.
    enum class Code
    {
        Object,
        Boolean,
        Byte,
        Int16,
        UInt16,
        Int32,
        UInt32,
        Int64,
        Single,
        Double,
        String,
    };

    enum class Kind
    {
        Primitive,
        Class,     // a bound class (values box as a pointer of it), or any Lua value (Object)
        Type,      // System.Type: values are ScriptTypes
        Delegate,  // values are std::shared_ptr<ScriptDelegate>
    };

    // The delegate families: actions of 0, 1, 2 or 4 arguments; the broadcaster's callbacks of
    // 0 to 3.
    enum class Family
    {
        Action,
        Callback,
    };

    ScriptType() = default;
    static ScriptType Primitive(Code code);
    // Values are LuaValues, passed through unchanged.
    static ScriptType AnyObject();
    // A class of the VM of L (null: any object). The type keeps that VM's class record alive.
    static ScriptType OfClass(lua_State* L, const ClassInfo* cls);
    static ScriptType TypeType();
    // Throws ArgumentException (the generic-arity error) for a count the family does not take.
    static ScriptType MakeDelegate(Family family, std::vector<ScriptType> args);

    Kind kind() const { return m_Kind; }
    Code code() const { return m_Code; }
    Family family() const { return m_Family; }
    const ClassInfo* classInfo() const { return m_Class; }
    const std::vector<ScriptType>& arguments() const { return m_Args; }
    // "System.Int32", "Engine.GameObject", "Callback`1[System.Int32]".
    std::string Name() const;
    // The C++ type values box as.
    std::type_index CppType() const;

    // The Lua value at idx as a value of this type; throws InvalidCastException when it does not
    // fit (nil reads as null for classes and delegates).
    std::any Read(lua_State* L, int idx) const;
    // Pushes a boxed value of this type (nil for an empty box). May raise: call it protected.
    void Push(lua_State* L, const std::any& value) const;
    // The value a fresh array slot holds.
    std::any Default() const;
    // Whether two boxed values of this type are equal (objects by identity).
    bool Equal(const std::any& a, const std::any& b) const;

    friend bool operator==(const ScriptType& a, const ScriptType& b);

    // The type Lua gave at idx: a ScriptType userdata or a bound class's table; throws
    // InvalidCastException for anything else.
    static ScriptType At(lua_State* L, int idx);
    static ScriptType From(const LuaValue& value);
    // The primitive type whose values box as `type`, or the bound class of `type` in the VM of
    // L; an Object type when none is known.
    static ScriptType ForCpp(lua_State* L, std::type_index type);

    // Binds ScriptType and ScriptDelegate and sets CS.System.Boolean ... String, Object, Type.
    static void Register(LuaEnv& env);

private:
    Kind m_Kind = Kind::Class;
    Code m_Code = Code::Object;
    Family m_Family = Family::Action;
    const ClassInfo* m_Class = nullptr;
    std::shared_ptr<LuaState> m_Owner;
    std::vector<ScriptType> m_Args;
};

// A callable of a delegate type: a script function, or a registered method found by name, bound
// to its receiver. Two delegates of one function and receiver are equal, so a listener can be
// removed with a delegate made anew from the same function.
class ScriptDelegate
{
public:
    using Boxed = VEX::Kestrel::Core::Delegate<void(std::span<const std::any>)>;

    ScriptDelegate(ScriptType type, Boxed call) : m_Type(std::move(type)), m_Call(std::move(call)) {}

    // Calls fn (a Lua function, or nil for an empty delegate) with each argument pushed as the
    // type's argument types say.
    static std::shared_ptr<ScriptDelegate> FromFunction(const ScriptType& type, const LuaFunction& fn);
    // The registered method `name` of cls taking type's argument count, called with receiver
    // first (a static function when receiver is nil). Throws ArgumentException when cls has no
    // such member, AmbiguousMatch when `exact` is false and several overloads have the name.
    static std::shared_ptr<ScriptDelegate> FromMethod(lua_State* L, const ScriptType& type,
                                                      const ClassInfo& cls, const std::string& name,
                                                      const LuaValue& receiver, bool exact);

    const ScriptType& type() const { return m_Type; }
    const Boxed& call() const { return m_Call; }
    // Calls with the arguments as given (counts and types checked against the type).
    void Invoke(std::span<const std::any> args) const;

    friend bool operator==(const ScriptDelegate& a, const ScriptDelegate& b) { return a.m_Call == b.m_Call; }

private:
    ScriptType m_Type;
    Boxed m_Call;
};

}  // namespace Script
