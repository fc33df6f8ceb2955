// JavaBridge: the installed static members, the objects' members, the platform test and the
// call record.
#include "kestrel/platform/JavaBridge.h"

#include <algorithm>
#include <mutex>
#include <type_traits>
#include <utility>

#include "kestrel/engine/device/Application.h"
#include "kestrel/engine/object/GlobalState.h"

namespace Platform
{

namespace
{

// Imitates calls from native code into Java with tables of installed C++ functions and values. A
// request is recorded, refused off Android, then matched to its class or object and its member,
// whose installed type must equal the requested one. Failures throw JavaException with text shaped
// like Java's own errors. One mutex guards the class table and the call record, and it is released
// before an installed function runs. Class paths are stored in slash form, so dotted and slashed
// spellings reach the same entry.
struct Installed
{
    JavaType type;
    JavaBridge::StaticMethod method;  // static methods
    JavaValue value;                  // static fields
};

// An entry appears with the first member installed, of whatever kind. A class that has only static
// fields is therefore found, but cannot be constructed.
struct ClassEntry
{
    std::map<std::string, Installed> methods;
    std::map<std::string, Installed> fields;
    JavaBridge::Constructor constructor;
};

struct BridgeState
{
    // Not recursive: code that holds it must not call a JavaBridge method that locks it again, or
    // the thread deadlocks.
    std::mutex lock;
    std::map<std::string, ClassEntry> classes;  // by class path in "/" form
    std::vector<JavaBridge::Call> calls;
};

// Created on first use, so static initialisers elsewhere can reach it whatever order they run in.
BridgeState& State()
{
    static BridgeState state;
    return state;
}

// Works on its own copy: "com.example.Tool" becomes "com/example/Tool", and a path already in
// slash form comes back unchanged.
std::string SlashForm(std::string classPath)
{
    std::replace(classPath.begin(), classPath.end(), '.', '/');
    return classPath;
}

std::string DotForm(std::string classPath)
{
    std::replace(classPath.begin(), classPath.end(), '/', '.');
    return classPath;
}

// These are JNI type descriptors. Object gives the general java.lang.Object, because JavaType
// carries no class name.
const char* TypeCode(JavaType type)
{
    switch (type)
    {
        case JavaType::Void:
            return "V";
        case JavaType::Int:
            return "I";
        case JavaType::Long:
            return "J";
        case JavaType::String:
            return "Ljava/lang/String;";
        case JavaType::Boolean:
            return "Z";
        case JavaType::Object:
            return "Ljava/lang/Object;";
    }
    return "V";
}

// Null passes for the reference types String and Object and is the only value Void takes. Int,
// Long and Boolean need their exact alternative, with no widening: an int32_t does not pass as
// Long.
bool Holds(const JavaValue& value, JavaType type)
{
    const bool null = std::holds_alternative<std::monostate>(value);
    switch (type)
    {
        case JavaType::Void:
            return null;
        case JavaType::Int:
            return std::holds_alternative<int32_t>(value);
        case JavaType::Long:
            return std::holds_alternative<int64_t>(value);
        case JavaType::String:
            return null || std::holds_alternative<std::string>(value);
        case JavaType::Boolean:
            return std::holds_alternative<bool>(value);
        case JavaType::Object:
            return null || std::holds_alternative<std::shared_ptr<JavaObject>>(value);
    }
    return false;
}

// Records the call, then refuses it off Android; the caller holds the lock.
void Enter(BridgeState& state, JavaBridge::Call call)
{
    // Stored before anything can throw, so refused calls and failed lookups show up in Calls too.
    state.calls.push_back(std::move(call));
    if (!JavaBridge::IsAvailable())
    {
        throw JavaException("The Java bridge is only available on an Android player (platform '" +
                            ::Engine::Application::platformName() + "').");
    }
}

// The reference points into the class table, so it may be used only while the caller holds the
// lock.
const ClassEntry& FindClass(const BridgeState& state, const std::string& slashPath)
{
    auto found = state.classes.find(slashPath);
    if (found == state.classes.end())
    {
        throw JavaException("java.lang.ClassNotFoundException: " + DotForm(slashPath));
    }
    return found->second;
}

// For class path com/example/Tool, name run and signature (I)V the result is
// "Lcom/example/Tool;.run(I)V", quotes included.
std::string MemberText(const std::string& slashPath, const std::string& name, const std::string& signature)
{
    return "\"L" + slashPath + ";." + name + signature + "\"";
}

// Catches an installed function or value that does not match its own declared type. The typed
// wrappers rely on this when they unpack the result without a test.
JavaValue Checked(JavaValue result, JavaType type, const std::string& slashPath, const std::string& name)
{
    if (!Holds(result, type))
    {
        throw JavaException("java.lang.ClassCastException: " + DotForm(slashPath) + "." + name +
                            " does not give " + TypeCode(type));
    }
    return result;
}

[[maybe_unused]] const bool s_Joined = ::Engine::GlobalState::Join(&JavaBridge::Reset);

}  // namespace

JavaObject::JavaObject(std::string classPath) : m_ClassPath(SlashForm(std::move(classPath))) {}

void JavaObject::SetField(const std::string& name, JavaType type, JavaValue value)
{
    // Fields and methods share the Member type but sit in separate maps, so a field and a method
    // may have the same name.
    m_Fields[name] = Member{type, std::move(value), nullptr};
}

void JavaObject::InstallMethod(const std::string& name, JavaType returnType, Method method)
{
    m_Methods[name] = Member{returnType, {}, std::move(method)};
}

// Asked anew at every request. An editor is refused even when its platform name is Android.
bool JavaBridge::IsAvailable()
{
    return ::Engine::Application::platformName() == "Android" && !::Engine::Application::isEditor();
}

void JavaBridge::InstallStatic(const std::string& classPath, const std::string& methodName,
                               JavaType returnType, StaticMethod method)
{
    BridgeState& state = State();
    std::lock_guard guard(state.lock);
    // The name alone is the key, so there are no overloads: installing a name again replaces the
    // earlier method, whatever arguments either takes.
    state.classes[SlashForm(classPath)].methods[methodName] = Installed{returnType, std::move(method), {}};
}

void JavaBridge::InstallStaticField(const std::string& classPath, const std::string& fieldName, JavaType type,
                                    JavaValue value)
{
    BridgeState& state = State();
    std::lock_guard guard(state.lock);
    // The value is not compared with the type here; a mismatch surfaces when GetStatic reads the
    // field.
    state.classes[SlashForm(classPath)].fields[fieldName] = Installed{type, nullptr, std::move(value)};
}

void JavaBridge::InstallConstructor(const std::string& classPath, Constructor constructor)
{
    BridgeState& state = State();
    std::lock_guard guard(state.lock);
    state.classes[SlashForm(classPath)].constructor = std::move(constructor);
}

void JavaBridge::Reset()
{
    BridgeState& state = State();
    std::lock_guard guard(state.lock);
    // Cleared member by member, because a struct holding a mutex cannot be assigned a fresh value.
    // Objects that callers still hold keep their own members.
    state.classes.clear();
    state.calls.clear();
}

// Derives a JNI signature from the values actually passed: an int32_t and a string with a Void
// return give "(ILjava/lang/String;)V". It only feeds error messages; lookups do not use it.
std::string JavaBridge::Signature(const std::vector<JavaValue>& args, JavaType returnType)
{
    std::string signature = "(";
    for (const JavaValue& arg : args)
    {
        std::visit(
            [&signature](const auto& v)
            {
                using V = std::decay_t<decltype(v)>;
                // Null has no type of its own, so it is written as the general object type.
                if constexpr (std::is_same_v<V, std::monostate>)
                {
                    signature += "Ljava/lang/Object;";
                }
                else if constexpr (std::is_same_v<V, int32_t>)
                {
                    signature += "I";
                }
                else if constexpr (std::is_same_v<V, int64_t>)
                {
                    signature += "J";
                }
                else if constexpr (std::is_same_v<V, std::string>)
                {
                    signature += "Ljava/lang/String;";
                }
                else if constexpr (std::is_same_v<V, bool>)
                {
                    signature += "Z";
                }
                else
                {
                    // An object adds its own class path, while a null pointer is written like
                    // plain null.
                    signature += v ? "L" + v->ClassPath() + ";" : std::string("Ljava/lang/Object;");
                }
            },
            arg);
    }
    signature += ")";
    signature += TypeCode(returnType);
    return signature;
}

// Looks the method up and copies it under the lock, then runs the copy after the inner block has
// released it.
JavaValue JavaBridge::CallStatic(const std::string& classPath, const std::string& methodName,
                                 const std::vector<JavaValue>& args, JavaType returnType)
{
    const std::string slashPath = SlashForm(classPath);
    StaticMethod method;
    {
        BridgeState& state = State();
        std::lock_guard guard(state.lock);
        Enter(state, Call{slashPath, methodName, args, returnType, CallKind::StaticMethod});
        const ClassEntry& cls = FindClass(state, slashPath);
        auto found = cls.methods.find(methodName);
        // The return type is part of the match, as in JNI: a String method asked for as Void
        // counts as missing.
        if (found == cls.methods.end() || found->second.type != returnType)
        {
            throw JavaException("java.lang.NoSuchMethodError: no static method " +
                                MemberText(slashPath, methodName, Signature(args, returnType)));
        }
        // A copy stays callable even if the running method replaces its own entry or resets the
        // bridge.
        method = found->second.method;
    }
    // Outside the lock: an installed method may call the bridge itself.
    return Checked(method ? method(args) : JavaValue{}, returnType, slashPath, methodName);
}

std::shared_ptr<JavaObject> JavaBridge::NewObject(const std::string& classPath,
                                                  const std::vector<JavaValue>& args)
{
    const std::string slashPath = SlashForm(classPath);
    Constructor constructor;
    {
        BridgeState& state = State();
        std::lock_guard guard(state.lock);
        // "<init>" is the JVM's name for a constructor.
        Enter(state, Call{slashPath, "<init>", args, JavaType::Object, CallKind::Constructor});
        const ClassEntry& cls = FindClass(state, slashPath);
        // The class may be known through its static members alone; without a constructor it is
        // reported as not found.
        if (!cls.constructor)
        {
            throw JavaException("java.lang.ClassNotFoundException: " + DotForm(slashPath));
        }
        constructor = cls.constructor;
    }
    // Runs outside the lock, so a constructor may use the bridge. Returning null is its way to say
    // that the arguments fit no constructor.
    std::shared_ptr<JavaObject> object = constructor(args);
    if (!object)
    {
        // The message uses Void because JVM constructors return nothing, although the call was
        // recorded with Object.
        throw JavaException("java.lang.NoSuchMethodError: no constructor " +
                            MemberText(slashPath, "<init>", Signature(args, JavaType::Void)));
    }
    return object;
}

// An ordinary static field read, so it is recorded and throws like one when the class or field is
// absent. Null comes back only when the field itself holds null.
std::shared_ptr<JavaObject> JavaBridge::CurrentActivity()
{
    JavaValue activity = GetStatic(kPlayerClass, "currentActivity", JavaType::Object);
    if (auto* object = std::get_if<std::shared_ptr<JavaObject>>(&activity))
    {
        return *object;
    }
    return nullptr;
}

JavaValue JavaBridge::GetStatic(const std::string& classPath, const std::string& fieldName, JavaType type)
{
    const std::string slashPath = SlashForm(classPath);
    BridgeState& state = State();
    std::lock_guard guard(state.lock);
    Enter(state, Call{slashPath, fieldName, {}, type, CallKind::StaticField});
    const ClassEntry& cls = FindClass(state, slashPath);
    auto found = cls.fields.find(fieldName);
    if (found == cls.fields.end() || found->second.type != type)
    {
        throw JavaException("java.lang.NoSuchFieldError: no static field " +
                            MemberText(slashPath, fieldName, std::string(":") + TypeCode(type)));
    }
    // The lock can stay held here, since copying a value runs no installed function.
    return Checked(found->second.value, type, slashPath, fieldName);
}

JavaValue JavaBridge::CallMethod(const std::shared_ptr<JavaObject>& object, const std::string& methodName,
                                 const std::vector<JavaValue>& args, JavaType returnType)
{
    // A null object is recorded with an empty class path.
    const std::string slashPath = object ? object->ClassPath() : std::string();
    JavaObject::Method method;
    {
        BridgeState& state = State();
        std::lock_guard guard(state.lock);
        Enter(state, Call{slashPath, methodName, args, returnType, CallKind::Method});
        // Tested after Enter, so the call is on record and, off Android, the platform error comes
        // before the null one.
        if (!object)
        {
            throw JavaException("java.lang.NullPointerException: " + methodName + " called on null");
        }
        auto found = object->m_Methods.find(methodName);
        if (found == object->m_Methods.end() || found->second.type != returnType)
        {
            throw JavaException("java.lang.NoSuchMethodError: no method " +
                                MemberText(slashPath, methodName, Signature(args, returnType)));
        }
        method = found->second.method;
    }
    // Outside the lock for the same reason as in CallStatic. An empty method answers null, which
    // passes for Void, String and Object but throws for Int, Long and Boolean.
    return Checked(method ? method(args) : JavaValue{}, returnType, slashPath, methodName);
}

JavaValue JavaBridge::GetField(const std::shared_ptr<JavaObject>& object, const std::string& fieldName,
                               JavaType type)
{
    const std::string slashPath = object ? object->ClassPath() : std::string();
    BridgeState& state = State();
    std::lock_guard guard(state.lock);
    Enter(state, Call{slashPath, fieldName, {}, type, CallKind::Field});
    if (!object)
    {
        throw JavaException("java.lang.NullPointerException: field " + fieldName + " read on null");
    }
    auto found = object->m_Fields.find(fieldName);
    // As with methods, a field installed under another type is reported as missing, not converted.
    if (found == object->m_Fields.end() || found->second.type != type)
    {
        throw JavaException("java.lang.NoSuchFieldError: no field " +
                            MemberText(slashPath, fieldName, std::string(":") + TypeCode(type)));
    }
    // SetField does not compare value and type, so a mismatch is found only here, at the first
    // read.
    return Checked(found->second.value, type, slashPath, fieldName);
}

void JavaBridge::CallStaticVoid(const std::string& classPath, const std::string& methodName,
                                const std::vector<JavaValue>& args)
{
    // Nothing is lost by dropping the result: Checked lets only null through for Void.
    CallStatic(classPath, methodName, args, JavaType::Void);
}

std::optional<std::string> JavaBridge::CallStaticString(const std::string& classPath,
                                                        const std::string& methodName,
                                                        const std::vector<JavaValue>& args)
{
    JavaValue result = CallStatic(classPath, methodName, args, JavaType::String);
    // Java null becomes nullopt, which keeps it distinct from an empty string.
    if (auto* text = std::get_if<std::string>(&result))
    {
        return std::move(*text);
    }
    return std::nullopt;
}

int32_t JavaBridge::CallStaticInt(const std::string& classPath, const std::string& methodName,
                                  const std::vector<JavaValue>& args)
{
    // The get cannot fail, because CallStatic has already thrown if the result is not an int32_t.
    return std::get<int32_t>(CallStatic(classPath, methodName, args, JavaType::Int));
}

bool JavaBridge::CallStaticBool(const std::string& classPath, const std::string& methodName,
                                const std::vector<JavaValue>& args)
{
    return std::get<bool>(CallStatic(classPath, methodName, args, JavaType::Boolean));
}

std::vector<JavaBridge::Call> JavaBridge::Calls()
{
    BridgeState& state = State();
    std::lock_guard guard(state.lock);
    // Returned as a copy made under the lock, so the caller can walk it while further calls are
    // recorded.
    return state.calls;
}

// Forgets the record but keeps the installed classes, unlike Reset.
void JavaBridge::ClearCalls()
{
    BridgeState& state = State();
    std::lock_guard guard(state.lock);
    state.calls.clear();
}

}  // namespace Platform
