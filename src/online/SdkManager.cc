// SdkManager: Java bridge calls, the helper class's method list that Lua is held to, and the
// dispatch of Android messages to Lua globals.
#include "kestrel/online/SdkManager.h"

#include <algorithm>

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include "kestrel/engine/device/SystemInfo.h"
#include "kestrel/engine/object/Debug.h"
#include "kestrel/engine/object/Object.h"
#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/Utility.Text.h"
#include "kestrel/framework/core/engine/Log.h"
#include "kestrel/script/LuaEnv.h"
#include "kestrel/script/LuaException.h"
#include "kestrel/shell/LuaManager.h"

using Platform::JavaBridge;
using Platform::JavaType;
using Platform::JavaValue;
using VEX::Kestrel::Core::FormatException;
using VEX::Kestrel::Core::InvalidOperationException;
using VEX::Kestrel::Engine::Log;
namespace Utility = VEX::Kestrel::Core::Utility;

namespace
{

// Carries calls both ways between Java and Lua. Outgoing calls go through the CallAndroid methods
// to JavaBridge, and LuaArgs checks a call from Lua against a fixed list of helper methods and
// converts its arguments. Incoming messages enter at AndroidGlobalCallBack, and Dispatch parses
// them and calls the Lua global they name with one string. Functions that have worked are kept in
// cacheGlobalFunc together with their VM, so InitManual has to create that map before messages are
// delivered, and an entry counts just while its VM is the current one.
std::string StringMember(const rapidjson::Document& message, const char* name)
{
    auto member = message.FindMember(name);
    if (member == message.MemberEnd())
    {
        throw FormatException(std::string("The Android message has no member \"") + name + "\".");
    }
    if (!member->value.IsString())
    {
        throw FormatException(std::string("The Android message's member \"") + name + "\" is not a string.");
    }
    return std::string(member->value.GetString(), member->value.GetStringLength());
}

// A Lua error stays in the log: the Android side that sent the message has nothing to do with it.
bool CallLogged(const SdkManager::EngineToLua& function, const std::string& name, const std::string& params)
{
    try
    {
        function(params);
        return true;
    }
    catch (const std::exception& e)
    {
        // The pointer form of dynamic_cast gives null for other exceptions, so a traceback is
        // added just when the error came from Lua.
        const auto* luaError = dynamic_cast<const Script::LuaException*>(&e);
        Log::Error("AndroidGlobalCallBack " + name + " failed: " + e.what() +
                   (luaError ? "\n" + luaError->Traceback() : std::string()));
        return false;
    }
}

// The host's open VM, or null; looked up, not made: a message must not bring up the Lua host.
std::shared_ptr<Script::LuaEnv> OpenVm(LuaManager*& host)
{
    // host is set even when the result is null. A non-null result implies a non-null host, which
    // Dispatch relies on when it asks the host whether the game has started.
    host = ::Engine::Object::FindObjectOfType<LuaManager>();
    std::shared_ptr<Script::LuaEnv> env = host ? host->GetLuaEnv() : nullptr;
    return env && !env->IsDisposed() ? env : nullptr;
}

// Works on its own copy and turns "a.b.C" into "a/b/C", so Lua may write a class path in either
// form. kHelperClass is compared with the result and therefore has to be spelled with slashes.
std::string SlashForm(std::string classPath)
{
    std::replace(classPath.begin(), classPath.end(), '.', '/');
    return classPath;
}

// The case numbers follow the order of alternatives in JavaValue, so reordering that variant
// without changing this switch would make LuaArgs compare wrong types. Index 0 and anything
// unlisted count as Object.
JavaType TypeOf(const JavaValue& value)
{
    switch (value.index())
    {
        case 1:
            return JavaType::Int;
        case 2:
            return JavaType::Long;
        case 3:
            return JavaType::String;
        case 4:
            return JavaType::Boolean;
        default:
            return JavaType::Object;
    }
}

}  // namespace

// Holds name, parameter types and result type for each method Lua may call. Adding an entry opens
// that method to scripts, and its types have to match the Java signature. The list is built on the
// first call and then shared by reference.
const std::vector<SdkManager::HelperMethod>& SdkManager::HelperMethods()
{
    static const std::vector<HelperMethod> methods{
        {"jniGetUUID", {}, JavaType::String},
        {"appQuit", {}, JavaType::Void},
        {"getNotificationContent", {}, JavaType::String},
        {"getNotificationType", {}, JavaType::String},
        {"getNotificationTitle", {}, JavaType::String},
        {"getNotificationParam", {}, JavaType::String},
        {"getDeviceInfo", {JavaType::Long}, JavaType::String},
        {"checkApkExist", {JavaType::String}, JavaType::Boolean},
        {"getDeviceUseVPN", {}, JavaType::Boolean},
        {"getIsEmulator", {}, JavaType::Boolean},
    };
    return methods;
}

// With the bridge available the id comes from the helper class, and a missing Java string becomes
// an empty one; otherwise the engine's device identifier is used. This call starts in C++ and does
// not pass through LuaArgs.
std::string SdkManager::DeviceAccountId()
{
    if (JavaBridge::IsAvailable())
    {
        return Instance()->CallAndroidStaticString(kHelperClass, "jniGetUUID", {}).value_or("");
    }
    return ::Engine::SystemInfo::deviceUniqueIdentifier();
}

// Returns the arguments ready for the bridge, or throws. For getDeviceInfo with {5}, JavaArgs
// gives an int32_t 5, the listed Long widens it to int64_t, and the types then match. For
// checkApkExist the same 5 is refused, because a String is listed.
SdkManager::JavaArgs SdkManager::LuaArgs(const std::string& classPath, const std::string& methodName,
                                         const Script::LuaTable& args, JavaType result)
{
    // Converted before any check because the refusal message prints the signature of these values.
    // An unsupported element therefore throws from JavaArgs even when the class is wrong as well.
    JavaArgs values = Networks::OnlineLuaBindings::JavaArgs(args);
    // Throws in all cases; the declared JavaArgs result just lets callers write return refuse().
    const auto refuse = [&]() -> JavaArgs
    {
        throw InvalidOperationException("Lua may call only the listed methods of the Android helper class; " +
                                        classPath + "." + methodName + " " +
                                        JavaBridge::Signature(values, result) + " is not one.");
    };
    if (SlashForm(classPath) != kHelperClass)
    {
        return refuse();
    }
    for (const HelperMethod& method : HelperMethods())
    {
        // The result type is part of the match, so appQuit requested with a String result is
        // refused. Comparing the counts here also keeps the index into method.args within range
        // below.
        if (methodName != method.name || result != method.result || values.size() != method.args.size())
        {
            continue;
        }
        for (size_t i = 0; i < values.size(); ++i)
        {
            // Lua has one integer type; the listed parameter decides its Java width.
            if (method.args[i] == JavaType::Long && std::holds_alternative<int32_t>(values[i]))
            {
                values[i] = int64_t{std::get<int32_t>(values[i])};
            }
            if (TypeOf(values[i]) != method.args[i])
            {
                // The first entry with the same name, result and count decides. A wrong argument
                // type ends the search instead of trying later entries.
                return refuse();
            }
        }
        return values;
    }
    return refuse();
}

// Throws on every call, since the list holds static methods and has no form for a method reached
// through an instance.
void SdkManager::RefuseInstanceCall(const std::string& classPath, const std::string& instanceName,
                                    const std::string& methodName)
{
    throw InvalidOperationException("Lua may call only the listed methods of the Android helper class; " +
                                    classPath + "." + instanceName + "()." + methodName + " is not one.");
}

void SdkManager::InitManual()
{
    ::Engine::Debug::Log("SdkManager InitManual ...");
    // Starts with an empty map. A repeated call discards all cached functions, so the next message
    // for each name reads the global again.
    cacheGlobalFunc = std::make_unique<std::map<std::string, CachedFunction>>();
}

void SdkManager::AndroidGlobalCallBack(const std::string& strJsonData)
{
    // The Android side's entry: nothing may unwind into the platform's caller.
    try
    {
        Dispatch(strJsonData);
    }
    catch (const std::exception& e)
    {
        // Logs the size of the message in place of its text.
        Log::Error(std::string("AndroidGlobalCallBack dropped a message (") +
                   std::to_string(strJsonData.size()) + " bytes): " + e.what());
    }
}

// Checks the message in full before touching any Lua state, and reports a malformed one by
// throwing to AndroidGlobalCallBack. A failure inside Lua is logged here and does not throw.
void SdkManager::Dispatch(const std::string& strJsonData)
{
    // Comes before parsing, so an oversized message costs no parse. A message of exactly
    // kMaxMessageBytes is accepted.
    if (strJsonData.size() > kMaxMessageBytes)
    {
        throw FormatException(
            Utility::Text::Format("The Android message is larger than {0} bytes.", kMaxMessageBytes));
    }
    rapidjson::Document message;
    // The iterative parser keeps its state on the heap, so deeply nested JSON cannot exhaust the
    // call stack as a recursive parse could.
    message.Parse<rapidjson::kParseIterativeFlag>(strJsonData.data(), strJsonData.size());
    if (message.HasParseError())
    {
        throw FormatException(std::string("The Android message is not valid JSON: ") +
                              rapidjson::GetParseError_En(message.GetParseError()));
    }
    // FindMember requires an object; valid JSON such as [1] or "x" stops here.
    if (!message.IsObject())
    {
        throw FormatException("The Android message is not a JSON object.");
    }
    const std::string name = StringMember(message, "funcName");
    const std::string params = StringMember(message, "params");

    // Until InitManual has run, a well-formed message is dropped without a log line. Both members
    // are read earlier, so a malformed one is still reported.
    if (!cacheGlobalFunc)
    {
        return;
    }
    LuaManager* host = nullptr;
    const std::shared_ptr<Script::LuaEnv> env = OpenVm(host);
    auto cached = cacheGlobalFunc->find(name);
    if (cached != cacheGlobalFunc->end())
    {
        // The cache holds the VM weakly, so lock gives null once it is gone and the entry cannot
        // match the open one. HasGameStart is not asked again: an entry is made just after a call
        // that passed that test.
        if (env && cached->second.vm.lock() == env->State())
        {
            // Copied: the Lua function may run InitManual and replace the cache.
            const EngineToLua function = cached->second.function;
            // The result is ignored, so an entry stays cached even if this call fails.
            CallLogged(function, name, params);
            return;
        }
        // Its VM was closed or replaced by a restart.
        cacheGlobalFunc->erase(cached);
    }
    // Without an open VM or before the game has started, the message is dropped and not queued.
    // The order matters, as host may be null when env is.
    if (!env || !host->HasGameStart())
    {
        return;
    }
    EngineToLua function;
    try
    {
        function = env->GetGlobal<EngineToLua>(name);
    }
    catch (const std::exception& e)
    {
        Log::Error("AndroidGlobalCallBack " + name + " could not be read: " + e.what());
        return;
    }
    // An empty function means the VM has no such global; it is logged and nothing is cached, so a
    // global defined later is found by the next message.
    if (!function)
    {
        Log::Error(kMissingGlobalMessage + name);
        return;
    }
    // Cached only after a call that succeeded, so a failing function is fetched again next time.
    if (CallLogged(function, name, params) && cacheGlobalFunc)
    {
        (*cacheGlobalFunc)[name] = CachedFunction{function, env->State()};
    }
}

// Forwards to the bridge without consulting HelperMethods; that check is made in LuaArgs. The
// other static calls below work the same way.
void SdkManager::CallAndroidStaticVoid(const std::string& classPath, const std::string& methodName,
                                       const JavaArgs& args)
{
    JavaBridge::CallStaticVoid(classPath, methodName, args);
}

int32_t SdkManager::CallAndroidStaticInt(const std::string& classPath, const std::string& methodName,
                                         const JavaArgs& args)
{
    return JavaBridge::CallStaticInt(classPath, methodName, args);
}

// The optional keeps a missing Java string apart from an empty one.
std::optional<std::string> SdkManager::CallAndroidStaticString(const std::string& classPath,
                                                               const std::string& methodName,
                                                               const JavaArgs& args)
{
    return JavaBridge::CallStaticString(classPath, methodName, args);
}

bool SdkManager::CallAndroidStaticBool(const std::string& classPath, const std::string& methodName,
                                       const JavaArgs& args)
{
    return JavaBridge::CallStaticBool(classPath, methodName, args);
}

// instanceName is the name of a static method without arguments that returns the object, as in
// getInstance(). It is called anew for each instance call and its result is not kept here.
std::shared_ptr<Platform::JavaObject> SdkManager::AndroidInstance(const std::string& classPath,
                                                                  const std::string& instanceName)
{
    JavaValue instance = JavaBridge::CallStatic(classPath, instanceName, {}, JavaType::Object);
    auto* object = std::get_if<std::shared_ptr<Platform::JavaObject>>(&instance);
    // A null instance reaches the instance call, which raises the Java NullPointerException.
    return object ? *object : nullptr;
}

void SdkManager::CallAndroidVoid(const std::string& classPath, const std::string& instanceName,
                                 const std::string& methodName, const JavaArgs& args)
{
    JavaBridge::CallMethod(AndroidInstance(classPath, instanceName), methodName, args, JavaType::Void);
}

int32_t SdkManager::CallAndroidInt(const std::string& classPath, const std::string& instanceName,
                                   const std::string& methodName, const JavaArgs& args)
{
    // std::get throws std::bad_variant_access if the bridge returns anything but an int32_t, so a
    // mismatch does not pass as zero.
    return std::get<int32_t>(
        JavaBridge::CallMethod(AndroidInstance(classPath, instanceName), methodName, args, JavaType::Int));
}

std::optional<std::string> SdkManager::CallAndroidString(const std::string& classPath,
                                                         const std::string& instanceName,
                                                         const std::string& methodName, const JavaArgs& args)
{
    JavaValue result =
        JavaBridge::CallMethod(AndroidInstance(classPath, instanceName), methodName, args, JavaType::String);
    // A result that holds no string, such as a Java null, becomes nullopt instead of an exception,
    // unlike the int and bool forms.
    if (auto* text = std::get_if<std::string>(&result))
    {
        return std::move(*text);
    }
    return std::nullopt;
}

bool SdkManager::CallAndroidBool(const std::string& classPath, const std::string& instanceName,
                                 const std::string& methodName, const JavaArgs& args)
{
    return std::get<bool>(JavaBridge::CallMethod(AndroidInstance(classPath, instanceName), methodName, args,
                                                 JavaType::Boolean));
}
