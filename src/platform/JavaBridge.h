// JavaBridge: stands in for the engine's bridge to Android Java classes (static calls and fields
// by class path and name, constructors, methods and fields of Java objects, the player's current
// activity), with the answers the host or a test installs and a record of every call.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace Platform
{

class JavaObject;

// A Java argument or result: int, long, String, boolean, an object; monostate is void or null.
using JavaValue =
    std::variant<std::monostate, int32_t, int64_t, std::string, bool, std::shared_ptr<JavaObject>>;

// The Java result type a call asks for (it completes the method's signature).
enum class JavaType
{
    Void,
    Int,
    Long,
    String,
    Boolean,
    Object,
};

// The bridge's error: not running on Android, a class or static method that is not there, or an
// exception thrown on the Java side. what() reads like the Java error.
class JavaException : public std::runtime_error
{
public:
    explicit JavaException(const std::string& message) : std::runtime_error(message) {}
};

// A Java object as the host or a test makes it: its class, fields and instance methods. An
// object-typed member may hold null (monostate). Thread-safe to read once set up.
class JavaObject
{
public:
    using Method = std::function<JavaValue(const std::vector<JavaValue>& args)>;

    explicit JavaObject(std::string classPath);
    virtual ~JavaObject() = default;

    // "/" form.
    const std::string& ClassPath() const { return m_ClassPath; }
    // Sets (or replaces) a field or an instance method; a String or Object member may answer
    // monostate (null), any other must hold the declared type.
    void SetField(const std::string& name, JavaType type, JavaValue value);
    void InstallMethod(const std::string& name, JavaType returnType, Method method);

private:
    friend class JavaBridge;

    struct Member
    {
        JavaType type;
        JavaValue value;
        Method method;
    };

    std::string m_ClassPath;
    std::map<std::string, Member> m_Fields;
    std::map<std::string, Member> m_Methods;
};

// Answers like a device without the maker's Java classes: off Android (the engine's platform is
// not "Android", or the editor runs) every call throws; on Android a call reaches only a static
// method or field installed for its class and name, or a member of an object the host or a test
// made; anything else throws ClassNotFoundException, NoSuchMethodError or NoSuchFieldError.
// Class paths may be written with "/" or "."; both name the same class. Thread-safe; installed
// methods run on the calling thread.
class JavaBridge
{
public:
    JavaBridge() = delete;

    // (arguments as passed) -> the result; throwing JavaException stands for a Java exception.
    using StaticMethod = std::function<JavaValue(const std::vector<JavaValue>& args)>;
    // (arguments as passed) -> the new object; null or a throw stand for no such constructor.
    using Constructor = std::function<std::shared_ptr<JavaObject>(const std::vector<JavaValue>& args)>;

    // The engine's Android player class, whose static field currentActivity is the activity.
    static constexpr const char* kPlayerClass = "com/unity3d/player/UnityPlayer";

    enum class CallKind
    {
        StaticMethod,
        StaticField,
        Method,
        Field,
        Constructor,
    };

    struct Call
    {
        std::string classPath;   // with "/" separators; the object's class for Method and Field
        std::string methodName;  // or the field's name
        std::vector<JavaValue> args;
        JavaType returnType;
        CallKind kind = CallKind::StaticMethod;
    };

    // True when the engine reports an Android player (not the editor).
    static bool IsAvailable();

    // Installs (or replaces) static method methodName of classPath returning returnType. A call
    // asking for another result type finds no such method. A String method may answer monostate
    // (null); any other answer must hold the declared type.
    static void InstallStatic(const std::string& classPath, const std::string& methodName,
                              JavaType returnType, StaticMethod method);
    // Installs (or replaces) the static field of classPath; reading it as another type finds no
    // such field.
    static void InstallStaticField(const std::string& classPath, const std::string& fieldName, JavaType type,
                                   JavaValue value);
    // Installs (or replaces) the constructors of classPath, told apart by their arguments inside.
    static void InstallConstructor(const std::string& classPath, Constructor constructor);
    // Forgets every installed method and the record of calls.
    static void Reset();

    // Calls a static method; the arguments' runtime types and returnType make its signature.
    static JavaValue CallStatic(const std::string& classPath, const std::string& methodName,
                                const std::vector<JavaValue>& args, JavaType returnType);
    static void CallStaticVoid(const std::string& classPath, const std::string& methodName,
                               const std::vector<JavaValue>& args);
    // Nothing when the method returns null.
    static std::optional<std::string> CallStaticString(const std::string& classPath,
                                                       const std::string& methodName,
                                                       const std::vector<JavaValue>& args);
    static int32_t CallStaticInt(const std::string& classPath, const std::string& methodName,
                                 const std::vector<JavaValue>& args);
    static bool CallStaticBool(const std::string& classPath, const std::string& methodName,
                               const std::vector<JavaValue>& args);

    // A static field; NoSuchFieldError when it is not installed with that type.
    static JavaValue GetStatic(const std::string& classPath, const std::string& fieldName, JavaType type);
    // An instance method or field of object; a null object throws NullPointerException, a
    // member the object lacks NoSuchMethodError or NoSuchFieldError.
    static JavaValue CallMethod(const std::shared_ptr<JavaObject>& object, const std::string& methodName,
                                const std::vector<JavaValue>& args, JavaType returnType);
    static JavaValue GetField(const std::shared_ptr<JavaObject>& object, const std::string& fieldName,
                              JavaType type);

    // A new object of classPath; NoSuchMethodError "<init>" when no installed constructor takes
    // these arguments, ClassNotFoundException when the class has none.
    static std::shared_ptr<JavaObject> NewObject(const std::string& classPath,
                                                 const std::vector<JavaValue>& args);
    // The static field currentActivity of kPlayerClass; NoSuchFieldError until one is installed.
    static std::shared_ptr<JavaObject> CurrentActivity();

    // Every call made since the last Reset or ClearCalls, also those that threw, in order.
    static std::vector<Call> Calls();
    static void ClearCalls();

    // The JNI signature of a call, e.g. "(IJLjava/lang/String;Z)V"; an object argument is named
    // by its class.
    static std::string Signature(const std::vector<JavaValue>& args, JavaType returnType);
};

}  // namespace Platform
