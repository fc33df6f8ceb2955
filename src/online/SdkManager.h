// SdkManager: the root of the platform bridges: static and instance calls into Android Java
// classes, and the Android messages that name a Lua global function to call.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kestrel/online/OnlineLuaBindings.h"
#include "kestrel/platform/JavaBridge.h"
#include "kestrel/script/LuaTable.h"
#include "kestrel/shell/ComponentSingleton.h"

class LuaManager;

namespace Script
{
class LuaState;
}

// The system's and Lua's one road to the Android side, and the Android side's road into Lua.
// Calls go through the engine's Java bridge and raise its errors (Platform::JavaException) to the
// caller; nothing is retried. Lua reaches only the helper class's listed methods (HelperMethods).
// Main thread only.
class SdkManager : public ComponentSingleton<SdkManager>
{
public:
    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        using Networks::OnlineLuaBindings;
        using Script::LuaTable;
        using S = const std::string&;
        d.template Base<::Engine::ScriptBehaviour>();
        d.Static(
             "Instance", +[] { return SdkManager::Instance(); })
            .Method("InitManual", &SdkManager::InitManual)
            .Method("AndroidGlobalCallBack", &SdkManager::AndroidGlobalCallBack)
            .Method(
                "CallAndroidStaticVoid",
                +[](SdkManager& m, S c, S n, const LuaTable& a)
                { m.CallAndroidStaticVoid(c, n, LuaArgs(c, n, a, Platform::JavaType::Void)); })
            .Method(
                "CallAndroidStaticInt",
                +[](SdkManager& m, S c, S n, const LuaTable& a)
                { return m.CallAndroidStaticInt(c, n, LuaArgs(c, n, a, Platform::JavaType::Int)); })
            .Method(
                "CallAndroidStaticString",
                +[](SdkManager& m, S c, S n, const LuaTable& a)
                { return m.CallAndroidStaticString(c, n, LuaArgs(c, n, a, Platform::JavaType::String)); })
            .Method(
                "CallAndroidStaticBool",
                +[](SdkManager& m, S c, S n, const LuaTable& a)
                { return m.CallAndroidStaticBool(c, n, LuaArgs(c, n, a, Platform::JavaType::Boolean)); })
            // The helper class lists no instance methods, so these refuse every call from Lua.
            .Method(
                "CallAndroidVoid",
                +[](SdkManager&, S c, S i, S n, const LuaTable&) { RefuseInstanceCall(c, i, n); })
            .Method(
                "CallAndroidInt",
                +[](SdkManager&, S c, S i, S n, const LuaTable&) -> int { RefuseInstanceCall(c, i, n); })
            .Method(
                "CallAndroidString",
                +[](SdkManager&, S c, S i, S n, const LuaTable&) -> std::optional<std::string>
                { RefuseInstanceCall(c, i, n); })
            .Method(
                "CallAndroidBool",
                +[](SdkManager&, S c, S i, S n, const LuaTable&) -> bool { RefuseInstanceCall(c, i, n); });
    }

    // The type under which a Lua global function is fetched and called (one string, no result).
    using EngineToLua = std::function<void(const std::string& jsonData)>;
    using JavaArgs = std::vector<Platform::JavaValue>;

    // The maker's Android helper class; every call the system makes into it is in HelperMethods.
    static constexpr const char* kHelperClass = "com/tarnwick/velbrook/QmSDKCommon";

    // One static method of the helper class: its name, Java argument types and result type.
    struct HelperMethod
    {
        const char* name;
        std::vector<Platform::JavaType> args;
        Platform::JavaType result;
    };
    static const std::vector<HelperMethod>& HelperMethods();

    // The device's account id: on an Android player the helper's "jniGetUUID" (null read as ""),
    // elsewhere the engine's device unique identifier. The bridge's errors reach the caller.
    static std::string DeviceAccountId();
    // What follows the account id where the analytics and attribution services carry it.
    static constexpr const char* kAccountSuffix = ":vb3d";

    // The Android messages' texts beyond this are refused before parsing.
    static constexpr size_t kMaxMessageBytes = 1024 * 1024;

    // Writes "SdkManager InitManual ..." to the engine log and creates the cache of resolved Lua
    // functions empty (a second call replaces it with a new empty one).
    void InitManual();

    // Dispatches one Android message, a JSON object with the string members "funcName" and
    // "params": a cached function is called at once; otherwise, only once the Lua game has
    // started, the Lua global of that name is fetched, called with "params" and then cached. A
    // missing global logs "--------AndroidGlobalCallBack luaFunc == null globalFunc Name = " and
    // the name. A cached function of a Lua VM that has since been closed or replaced is dropped,
    // never called, and the name is looked up as if it had never been cached. Never throws: not
    // JSON, a missing or non-string member, and an error raised by the Lua function are logged
    // (the function then stays uncached); before InitManual the message is dropped.
    void AndroidGlobalCallBack(const std::string& strJsonData);

    // Static method methodName of the Java class classPath ("a/b/C" or "a.b.C"), with args.
    void CallAndroidStaticVoid(const std::string& classPath, const std::string& methodName,
                               const JavaArgs& args);
    int32_t CallAndroidStaticInt(const std::string& classPath, const std::string& methodName,
                                 const JavaArgs& args);
    // Nothing when the method returns null.
    std::optional<std::string> CallAndroidStaticString(const std::string& classPath,
                                                       const std::string& methodName, const JavaArgs& args);
    bool CallAndroidStaticBool(const std::string& classPath, const std::string& methodName,
                               const JavaArgs& args);

    // The object returned by the argument-less static method instanceName of classPath, then its
    // instance method methodName with args.
    void CallAndroidVoid(const std::string& classPath, const std::string& instanceName,
                         const std::string& methodName, const JavaArgs& args);
    int32_t CallAndroidInt(const std::string& classPath, const std::string& instanceName,
                           const std::string& methodName, const JavaArgs& args);
    std::optional<std::string> CallAndroidString(const std::string& classPath,
                                                 const std::string& instanceName,
                                                 const std::string& methodName, const JavaArgs& args);
    bool CallAndroidBool(const std::string& classPath, const std::string& instanceName,
                         const std::string& methodName, const JavaArgs& args);

    // Lua's arguments for a static call of classPath.methodName returning result, converted as
    // OnlineLuaBindings::JavaArgs does, an int widened to long where the listed method takes a
    // long. InvalidOperationException unless the call is one of HelperMethods.
    static JavaArgs LuaArgs(const std::string& classPath, const std::string& methodName,
                            const Script::LuaTable& args, Platform::JavaType result);

    static constexpr const char* kMissingGlobalMessage =
        "--------AndroidGlobalCallBack luaFunc == null globalFunc Name = ";

private:
    struct CachedFunction
    {
        EngineToLua function;
        // The VM the function lives in; the entry is void once that VM is closed or replaced.
        std::weak_ptr<Script::LuaState> vm;
    };

    [[noreturn]] static void RefuseInstanceCall(const std::string& classPath, const std::string& instanceName,
                                                const std::string& methodName);
    void Dispatch(const std::string& strJsonData);
    static std::shared_ptr<Platform::JavaObject> AndroidInstance(const std::string& classPath,
                                                                 const std::string& instanceName);

    std::unique_ptr<std::map<std::string, CachedFunction>> cacheGlobalFunc;
};
