// ScriptType: the primitive types' readers and pushers, delegate types and the calls of
// ScriptDelegate into Lua.
#include "kestrel/script/ScriptType.h"

#include <cstdint>
#include <unordered_map>

#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/script/ClassBinder.h"
#include "kestrel/script/LuaEnv.h"

namespace Script
{

using VEX::Kestrel::Core::ArgumentException;
using VEX::Kestrel::Core::InvalidCastException;

namespace
{

// The operations for one primitive type. The members are plain function pointers, so the lambdas
// that fill them must not capture anything.
struct PrimitiveInfo
{
    const char* name;
    // Compared exactly with the type held by a std::any, without numeric widening: an int32_t does
    // not pass for System.Int64.
    std::type_index cpp;
    std::any (*read)(lua_State*, int);
    void (*push)(lua_State*, const std::any&);
    bool (*equal)(const std::any&, const std::any&);
};

template <class T>
PrimitiveInfo Primitive(const char* name)
{
    return PrimitiveInfo{name, typeid(T),
                         [](lua_State* L, int idx) { return std::any(LuaConvert<T>::Get(L, idx)); },
                         [](lua_State* L, const std::any& v)
                         {
                             // The pointer form of any_cast yields null instead of throwing, so an
                             // empty any, or one holding another type, reaches Lua as nil. An
                             // int32_t given to the System.Int64 entry is pushed as nil, not
                             // widened.
                             if (const T* p = std::any_cast<T>(&v))
                             {
                                 LuaConvert<T>::Push(L, *p);
                             }
                             else
                             {
                                 lua_pushnil(L);
                             }
                         },
                         [](const std::any& a, const std::any& b)
                         {
                             const T* x = std::any_cast<T>(&a);
                             const T* y = std::any_cast<T>(&b);
                             // Two empty values are not equal here, nor are two values of the same
                             // wrong type: both sides must hold exactly T.
                             return x != nullptr && y != nullptr && *x == *y;
                         }};
}

// The table is built on the first call and shared afterwards. Code::Object has no entry, and at()
// throws std::out_of_range for it, so callers ask only for types whose kind is Primitive or for
// codes from kPrimitives.
const PrimitiveInfo& Info(ScriptType::Code code)
{
    using C = ScriptType::Code;
    static const std::unordered_map<C, PrimitiveInfo> s_Info = {
        {C::Boolean, Primitive<bool>("System.Boolean")}, {C::Byte, Primitive<uint8_t>("System.Byte")},
        {C::Int16, Primitive<int16_t>("System.Int16")},  {C::UInt16, Primitive<uint16_t>("System.UInt16")},
        {C::Int32, Primitive<int32_t>("System.Int32")},  {C::UInt32, Primitive<uint32_t>("System.UInt32")},
        {C::Int64, Primitive<int64_t>("System.Int64")},  {C::Single, Primitive<float>("System.Single")},
        {C::Double, Primitive<double>("System.Double")}, {C::String, Primitive<std::string>("System.String")},
    };
    return s_Info.at(code);
}

// Walked by ForCpp and Register, which pass each code to Info. A code added here therefore needs
// an entry in s_Info too, and Code::Object must stay out.
constexpr ScriptType::Code kPrimitives[] = {
    ScriptType::Code::Boolean, ScriptType::Code::Byte,   ScriptType::Code::Int16, ScriptType::Code::UInt16,
    ScriptType::Code::Int32,   ScriptType::Code::UInt32, ScriptType::Code::Int64, ScriptType::Code::Single,
    ScriptType::Code::Double,  ScriptType::Code::String,
};

// Calls the function at the registry value fn with the boxed arguments pushed by their types,
// receiver first when there is one. Lua errors come back as LuaException.
void CallBoxed(const LuaValue& fn, const LuaValue* receiver, const std::vector<ScriptType>& types,
               std::span<const std::any> args)
{
    LuaState* state = fn.State();
    if (state == nullptr)
    {
        throw LuaException("attempt to call a nil value");
    }
    LuaState::Entry entry(state->shared_from_this());
    lua_State* L = entry.L();
    // The receiver counts as an argument of the Lua call: a receiver and two arguments give 3, and
    // the message handler is pushed with 7 as its room.
    const int count = static_cast<int>(args.size()) + (receiver != nullptr ? 1 : 0);
    // The handler goes below the function, because the function must be the value on top that
    // Protect hands to step.
    int msgh = Boundary::PushMessageHandler(L, count + 4);
    fn.PushTo(L);
    // Pushing the arguments can itself raise a Lua error, so it happens inside the protected step
    // along with the call. The step is noexcept: a C++ exception leaving it would terminate the
    // program.
    auto step = [&](lua_State* L) noexcept -> int
    {
        if (receiver != nullptr)
        {
            receiver->PushTo(L);
        }
        for (size_t i = 0; i < args.size(); ++i)
        {
            // types is indexed without a bounds check. ScriptDelegate::Invoke runs CheckArguments
            // first, which guarantees one type for each argument.
            types[i].Push(L, args[i]);
        }
        // No results are requested, so whatever the Lua function returns is dropped.
        lua_call(L, count, 0);
        return 0;
    };
    int status = Boundary::Protect(L, 1, 0, step, msgh);
    if (status != LUA_OK)
    {
        throw Boundary::PopError(L, status, true);
    }
}

// Requires the same count and, position by position, exactly the C++ type that CppType names.
// CallBoxed relies on this, since the pushers would otherwise turn a mismatched value silently
// into nil.
void CheckArguments(const ScriptType& type, std::span<const std::any> args)
{
    const auto& expected = type.arguments();
    if (args.size() != expected.size())
    {
        throw ArgumentException("Parameter count mismatch.");
    }
    for (size_t i = 0; i < args.size(); ++i)
    {
        // An empty std::any reports the type void, so it is rejected here. A null object has to
        // arrive as a null pointer of the right type.
        if (std::type_index(args[i].type()) != expected[i].CppType())
        {
            throw ArgumentException("Object of type '" + std::string(args[i].type().name()) +
                                    "' cannot be converted to type '" + expected[i].Name() + "'.");
        }
    }
}

// The ScriptDelegate's Lua side: d:Invoke(...) reads each value as the argument's type.
int InvokeFromLua(lua_State* L)
{
    const ScriptDelegate& d = LuaConvert<ScriptDelegate>::Get(L, 1);
    const auto& types = d.type().arguments();
    // The delegate itself is slot 1 and is not counted: d:Invoke(a, b) has a top of 3 and gives 2.
    const int given = lua_gettop(L) - 1;
    if (given != static_cast<int>(types.size()))
    {
        throw ArgumentException("Parameter count mismatch.");
    }
    std::vector<std::any> args;
    for (int i = 0; i < given; ++i)
    {
        // Arguments start at slot 2, after the delegate, so i = 0 reads slot 2.
        args.push_back(types[static_cast<size_t>(i)].Read(L, i + 2));
    }
    d.Invoke(args);
    return 0;
}

}  // namespace

ScriptType ScriptType::Primitive(Code code)
{
    ScriptType t;
    // Code::Object keeps the default kind, as AnyObject and OfClass do, so Name, Read and the
    // others do not look it up in Info.
    if (code != Code::Object)
    {
        t.m_Kind = Kind::Primitive;
    }
    t.m_Code = code;
    return t;
}

ScriptType ScriptType::AnyObject()
{
    return ScriptType();
}

// A null cls gives the same type as AnyObject, which ForCpp relies on for C++ types that have no
// registered class.
ScriptType ScriptType::OfClass(lua_State* L, const ClassInfo* cls)
{
    ScriptType t;
    t.m_Class = cls;
    if (cls != nullptr)
    {
        // m_Class is a raw pointer, so the type also records the state it belongs to. Equality
        // does not look at this field.
        t.m_Owner = LuaState::From(L)->shared_from_this();
    }
    return t;
}

ScriptType ScriptType::TypeType()
{
    ScriptType t;
    t.m_Kind = Kind::Type;
    return t;
}

ScriptType ScriptType::MakeDelegate(Family family, std::vector<ScriptType> args)
{
    const size_t n = args.size();
    // Action takes 0, 1, 2 or 4 arguments, the other family 0 to 3. Three arguments are thus
    // refused for Action, and four for the other.
    const bool fits = family == Family::Action ? (n <= 2 || n == 4) : n <= 3;
    if (!fits)
    {
        throw ArgumentException(
            "The number of generic arguments provided doesn't equal the arity of the generic "
            "type definition.",
            "instantiation");
    }
    ScriptType t;
    t.m_Kind = Kind::Delegate;
    t.m_Family = family;
    t.m_Args = std::move(args);
    return t;
}

std::string ScriptType::Name() const
{
    switch (m_Kind)
    {
        case Kind::Primitive:
            return Info(m_Code).name;
        case Kind::Class:
            return m_Class != nullptr ? m_Class->name : "System.Object";
        case Kind::Type:
            return "System.Type";
        case Kind::Delegate:
            break;
    }
    std::string name = m_Family == Family::Action ? "System.Action" : "Callback";
    if (m_Args.empty())
    {
        return name;
    }
    // Argument names are built recursively, so delegates may nest. An Action of Int32 and String
    // becomes System.Action`2[System.Int32,System.String]; without arguments the name stays bare.
    name += "`" + std::to_string(m_Args.size()) + "[";
    for (size_t i = 0; i < m_Args.size(); ++i)
    {
        name += (i > 0 ? "," : "") + m_Args[i].Name();
    }
    return name + "]";
}

std::type_index ScriptType::CppType() const
{
    switch (m_Kind)
    {
        case Kind::Primitive:
            return Info(m_Code).cpp;
        case Kind::Class:
            break;
        case Kind::Type:
            return typeid(ScriptType);
        case Kind::Delegate:
            return typeid(std::shared_ptr<ScriptDelegate>);
    }
    // Reached only for Kind::Class. Without a class the type stands for any Lua value, which
    // travels as a LuaValue.
    return m_Class != nullptr ? m_Class->pointerType : std::type_index(typeid(LuaValue));
}

std::any ScriptType::Read(lua_State* L, int idx) const
{
    switch (m_Kind)
    {
        case Kind::Primitive:
            return Info(m_Code).read(L, idx);
        case Kind::Class:
            if (m_Class != nullptr)
            {
                return m_Class->readPointer(L, idx);
            }
            return std::any(LuaValue::FromStack(L, idx));
        case Kind::Type:
            return std::any(At(L, idx));
        case Kind::Delegate:
            break;
    }
    // A bare Lua function is wrapped in a new delegate of this type on each read, so reading one
    // function twice gives two distinct objects.
    if (lua_type(L, idx) == LUA_TFUNCTION)
    {
        return std::any(ScriptDelegate::FromFunction(*this, LuaFunction::FromStack(L, idx)));
    }
    std::shared_ptr<ScriptDelegate> d = LuaConvert<std::shared_ptr<ScriptDelegate>>::Get(L, idx);
    // A null delegate passes through as it is. Otherwise the type must match exactly, including
    // the family and every argument type.
    if (d && !(d->type() == *this))
    {
        throw InvalidCastException("a delegate of type '" + Name() + "' expected, got '" + d->type().Name() +
                                   "'");
    }
    return std::any(std::move(d));
}

// The reverse of Read. For primitives, plain Lua values, types and delegates, an any that is empty
// or holds something else is pushed as nil rather than raising an error.
void ScriptType::Push(lua_State* L, const std::any& value) const
{
    switch (m_Kind)
    {
        case Kind::Primitive:
            Info(m_Code).push(L, value);
            return;
        case Kind::Class:
            if (m_Class != nullptr)
            {
                m_Class->pushPointer(L, value);
            }
            else if (const auto* v = std::any_cast<LuaValue>(&value))
            {
                v->PushTo(L);
            }
            else
            {
                lua_pushnil(L);
            }
            return;
        case Kind::Type:
            if (const auto* t = std::any_cast<ScriptType>(&value))
            {
                // Lua receives its own copy, so the pushed object does not depend on the lifetime
                // of value.
                LuaConvert<ScriptType>::PushShared(L, std::make_shared<ScriptType>(*t));
            }
            else
            {
                lua_pushnil(L);
            }
            return;
        case Kind::Delegate:
            if (const auto* d = std::any_cast<std::shared_ptr<ScriptDelegate>>(&value))
            {
                LuaConvert<std::shared_ptr<ScriptDelegate>>::Push(L, *d);
            }
            else
            {
                lua_pushnil(L);
            }
            return;
    }
}

std::any ScriptType::Default() const
{
    switch (m_Kind)
    {
        case Kind::Primitive:
            switch (m_Code)
            {
                case Code::Boolean:
                    return std::any(false);
                case Code::Byte:
                    return std::any(uint8_t{0});
                case Code::Int16:
                    return std::any(int16_t{0});
                case Code::UInt16:
                    return std::any(uint16_t{0});
                case Code::Int32:
                    return std::any(int32_t{0});
                case Code::UInt32:
                    return std::any(uint32_t{0});
                case Code::Int64:
                    return std::any(int64_t{0});
                case Code::Single:
                    return std::any(0.0f);
                case Code::Double:
                    return std::any(0.0);
                case Code::String:
                // Leaves the inner switch for the empty string below. Object does not get here
                // through the factories, which never pair it with Kind::Primitive.
                case Code::Object:
                    break;
            }
            return std::any(std::string());
        case Kind::Class:
            // A class type defaults to an empty any, not to a typed null pointer, while the
            // any-object type defaults to a LuaValue holding nil.
            return m_Class != nullptr ? std::any() : std::any(LuaValue());
        case Kind::Type:
        case Kind::Delegate:
            break;
    }
    return std::any();
}

bool ScriptType::Equal(const std::any& a, const std::any& b) const
{
    switch (m_Kind)
    {
        case Kind::Primitive:
            return Info(m_Code).equal(a, b);
        case Kind::Class:
            if (m_Class == nullptr)
            {
                const auto* x = std::any_cast<LuaValue>(&a);
                const auto* y = std::any_cast<LuaValue>(&b);
                return x != nullptr && y != nullptr && x->Type() == y->Type() && x->Pointer() == y->Pointer();
            }
            // The only way to the last line, and taken only when m_Class is set, so the
            // dereference there cannot meet null.
            break;
        case Kind::Type:
        {
            const auto* x = std::any_cast<ScriptType>(&a);
            const auto* y = std::any_cast<ScriptType>(&b);
            return x != nullptr && y != nullptr && *x == *y;
        }
        case Kind::Delegate:
        {
            const auto* x = std::any_cast<std::shared_ptr<ScriptDelegate>>(&a);
            const auto* y = std::any_cast<std::shared_ptr<ScriptDelegate>>(&b);
            // Two null delegates are equal through the pointer comparison. Two separate objects
            // are compared by value, and both are tested for null before being dereferenced.
            return x != nullptr && y != nullptr && (*x == *y || (*x && *y && **x == **y));
        }
    }
    // Objects are compared by the identity the class derives from each pointer, because std::any
    // has no comparison of its own.
    return m_Class->pointerIdentity(a) == m_Class->pointerIdentity(b);
}

bool operator==(const ScriptType& a, const ScriptType& b)
{
    // Classes are compared by address. Family and arguments count only for delegates, where
    // comparing m_Args recurses into this operator.
    return a.m_Kind == b.m_Kind && a.m_Code == b.m_Code && a.m_Class == b.m_Class &&
           (a.m_Kind != ScriptType::Kind::Delegate || (a.m_Family == b.m_Family && a.m_Args == b.m_Args));
}

// Accepts either a class table, which becomes the type of that class, or a boxed ScriptType, which
// is copied out.
ScriptType ScriptType::At(lua_State* L, int idx)
{
    if (const ClassInfo* cls = ClassRegistry::ClassOfTable(L, idx))
    {
        return OfClass(L, cls);
    }
    const ClassInfo* own = LuaState::From(L)->Classes().Find(TypeSlot<ScriptType>());
    ObjectBox* box = ObjectBox::At(L, idx);
    // own is null until Register has bound ScriptType in this state. The IsA test must precede the
    // cast below, since the box stores an untyped pointer.
    if (own != nullptr && box != nullptr && box->cls->IsA(own) && box->Get() != nullptr)
    {
        return *static_cast<ScriptType*>(box->Get());
    }
    // No return follows, so Mismatch must leave by raising an error.
    Convert::Mismatch(L, idx, "type");
}

ScriptType ScriptType::From(const LuaValue& value)
{
    LuaState* state = value.State();
    if (state == nullptr)
    {
        throw InvalidCastException("type expected, got nil");
    }
    LuaState::Entry entry(state->shared_from_this());
    // This may be entered from C++ with little stack left, so room is secured before the value is
    // pushed.
    if (!lua_checkstack(entry.L(), 2))
    {
        throw LuaException("stack overflow");
    }
    value.PushTo(entry.L());
    return At(entry.L(), -1);
}

// Tries the primitives, then ScriptType itself, then the registered classes by their pointer type.
// A type found in none of them becomes the any-object type.
ScriptType ScriptType::ForCpp(lua_State* L, std::type_index type)
{
    for (Code code : kPrimitives)
    {
        if (Info(code).cpp == type)
        {
            return Primitive(code);
        }
    }
    if (type == std::type_index(typeid(ScriptType)))
    {
        return TypeType();
    }
    return OfClass(L, LuaState::From(L)->Classes().FindByPointer(type));
}

void ScriptType::Register(LuaEnv& env)
{
    // ScriptType being bound marks a finished registration, so a second call on the same state
    // changes nothing.
    if (env.State()->Classes().Find(TypeSlot<ScriptType>()) != nullptr)
    {
        return;
    }
    ClassBinder<ScriptType>(env, "Script.ScriptType")
        .Property("Name", &ScriptType::Name)
        .Method(
            "Equals", +[](const ScriptType& a, const ScriptType& b) { return a == b; });
    ClassBinder<ScriptDelegate>(env, "Script.ScriptDelegate")
        .Property(
            "Type", +[](const ScriptDelegate& d) { return d.type(); })
        .MethodVarargs("Invoke", &InvokeFromLua);
    LuaTable system = env.GetGlobal<LuaTable>(ClassRegistry::kRootName).Get<LuaTable>("System");
    // An existing System table is extended rather than replaced, so entries placed there earlier
    // survive.
    if (system.IsNil())
    {
        env.DoString(std::string(ClassRegistry::kRootName) + ".System = {}", "=ScriptType");
        system = env.GetGlobal<LuaTable>(ClassRegistry::kRootName).Get<LuaTable>("System");
    }
    for (Code code : kPrimitives)
    {
        const std::string name = Info(code).name;
        // Drops the prefix up to the first dot: in System.Int32 the dot is at 6, and substr(7)
        // leaves Int32. At recognises these values through the ScriptType class bound above.
        system.Set(name.substr(name.find('.') + 1), std::make_shared<ScriptType>(Primitive(code)));
    }
    // Object and Type have no entry in kPrimitives, so they are added separately.
    system.Set("Object", std::make_shared<ScriptType>(AnyObject()));
    system.Set("Type", std::make_shared<ScriptType>(TypeType()));
}

void ScriptDelegate::Invoke(std::span<const std::any> args) const
{
    // Checked before looking for a target, so wrong arguments throw even on a delegate that would
    // do nothing.
    CheckArguments(m_Type, args);
    if (m_Call)
    {
        m_Call(args);
    }
}

std::shared_ptr<ScriptDelegate> ScriptDelegate::FromFunction(const ScriptType& type, const LuaFunction& fn)
{
    if (!fn)
    {
        // A nil function still gives a real delegate object that keeps its type, but with an empty
        // target.
        return std::make_shared<ScriptDelegate>(type, Boxed());
    }
    // The function and the argument types are captured by value, because the delegate may outlive
    // both parameters.
    auto call = [fn, types = type.arguments()](std::span<const std::any> args)
    { CallBoxed(fn, nullptr, types, args); };
    // std::function objects cannot be compared with each other, so the state and the function's
    // address are handed over beside the call to identify the target.
    return std::make_shared<ScriptDelegate>(
        type, Boxed(std::function<void(std::span<const std::any>)>(call), fn.State(),
                    reinterpret_cast<uintptr_t>(fn.Pointer())));
}

// Binds a method of cls by name. A nil receiver selects static members, any other receiver
// instance methods; the receiver is then passed as the first argument on every call.
std::shared_ptr<ScriptDelegate> ScriptDelegate::FromMethod(lua_State* L, const ScriptType& type,
                                                           const ClassInfo& cls, const std::string& name,
                                                           const LuaValue& receiver, bool exact)
{
    const bool instance = !receiver.IsNil();
    const int self = instance ? 1 : 0;
    // The receiver takes one parameter: a delegate with two arguments wants arity 3 from an
    // instance method and 2 from a static one.
    const int wanted = static_cast<int>(type.arguments().size()) + self;
    const auto kind = instance ? ClassRegistry::MemberKind::Method : ClassRegistry::MemberKind::Static;
    ClassRegistry::Lookup found = ClassRegistry::Lookup::Missing;
    int arity = 0;
    auto step = [&](lua_State* L) noexcept -> int
    {
        found = ClassRegistry::PushMember(L, cls, kind, name, exact ? wanted : -1, arity);
        if (found != ClassRegistry::Lookup::Found)
        {
            // Keeps the step at exactly one result whatever the lookup finds, so the read and pop
            // below stay balanced.
            lua_pushnil(L);
        }
        return 1;
    };
    int status = Boundary::Protect(L, 0, 1, step);
    // Must come before found and arity are used, since an error may have left the step before it
    // set them.
    if (status != LUA_OK)
    {
        throw Boundary::PopError(L, status, false);
    }
    // Taken into a LuaValue before the pop, so the function stays held once the stack is back to
    // its former height.
    LuaValue fn = LuaValue::FromStack(L, -1);
    lua_pop(L, 1);
    if (found == ClassRegistry::Lookup::Ambiguous)
    {
        throw VEX::Kestrel::Core::AmbiguousMatchException();
    }
    // The arity is checked even for a member that was found, because without exact the lookup is
    // given -1 instead of the wanted count.
    if (found == ClassRegistry::Lookup::Missing || arity != wanted)
    {
        throw ArgumentException("Cannot bind to the target method '" + cls.name + "." + name +
                                "' because its signature differs from that of the delegate type '" +
                                type.Name() + "'.");
    }
    // receiver is captured by value, so the address passed to CallBoxed is that of the closure's
    // own copy and stays valid as long as the delegate's call does.
    auto call = [fn, receiver, instance, types = type.arguments()](std::span<const std::any> args)
    { CallBoxed(fn, instance ? &receiver : nullptr, types, args); };
    // A static method has no receiver to identify it, so the state takes that place, as in
    // FromFunction.
    const void* target = instance ? receiver.Pointer() : static_cast<const void*>(fn.State());
    return std::make_shared<ScriptDelegate>(type, Boxed(std::function<void(std::span<const std::any>)>(call),
                                                        target, reinterpret_cast<uintptr_t>(fn.Pointer())));
}

}  // namespace Script
