// SdkManager: the root of the platform bridges: static calls into Android Java classes, and the
// Android messages that name a Lua global function to call.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "online/OnlineLuaBindings.h"
#include "platform/JavaBridge.h"
#include "script/LuaTable.h"
#include "shell/ComponentSingleton.h"

class LuaManager;

// The system's and Lua's one road to the Android side, and the Android side's road into Lua.
// Calls go through the engine's Java bridge and raise its errors (Platform::JavaException) to the
// caller; nothing is retried. Main thread only.
class SdkManager : public ComponentSingleton<SdkManager>
{
public:
    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<::Engine::ScriptBehaviour>();
        d.Static(
             "Instance", +[] { return SdkManager::Instance(); })
            .Method("InitManual", &SdkManager::InitManual)
            .Method("AndroidGlobalCallBack", &SdkManager::AndroidGlobalCallBack)
            .Method(
                "CallAndroidStaticString",
                +[](SdkManager& m, const std::string& classPath, const std::string& method,
                    const Script::LuaTable& args) {
                    return m.CallAndroidStaticString(classPath, method,
                                                     Networks::OnlineLuaBindings::JavaArgs(args));
                })
            .Method(
                "CallAndroidStaticVoid",
                +[](SdkManager& m, const std::string& classPath, const std::string& method,
                    const Script::LuaTable& args)
                { m.CallAndroidStaticVoid(classPath, method, Networks::OnlineLuaBindings::JavaArgs(args)); });
    }

    // The type under which a Lua global function is fetched and called (one string, no result).
    using EngineToLua = std::function<void(const std::string& jsonData)>;

    // The Android messages' texts beyond this are refused before parsing.
    static constexpr size_t kMaxMessageBytes = 1024 * 1024;

    // Writes "SdkManager InitManual ..." to the engine log and creates the cache of resolved Lua
    // functions empty (a second call replaces it with a new empty one).
    void InitManual();

    // Dispatches one Android message, a JSON object with the string members "funcName" and
    // "params": a cached function is called at once; otherwise, only once the Lua game has
    // started, the Lua global of that name is fetched, called with "params" and then cached. A
    // missing global logs "--------AndroidGlobalCallBack luaFunc == null globalFunc Name = " and
    // the name. An error raised by the Lua function is logged and the function stays uncached.
    // Not JSON, a missing member or a non-string member throws FormatException; before InitManual
    // the message is dropped.
    void AndroidGlobalCallBack(const std::string& strJsonData);

    // Static method methodName of the Java class classPath ("a/b/C"), with args.
    void CallAndroidStaticVoid(const std::string& classPath, const std::string& methodName,
                               const std::vector<Platform::JavaValue>& args);
    // Nothing when the method returns null.
    std::optional<std::string> CallAndroidStaticString(const std::string& classPath,
                                                       const std::string& methodName,
                                                       const std::vector<Platform::JavaValue>& args);

    static constexpr const char* kMissingGlobalMessage =
        "--------AndroidGlobalCallBack luaFunc == null globalFunc Name = ";

private:
    // The Lua global of that name read as a function; empty when it is missing or nil. The read is
    // a protected call, so a failing lookup comes back as an exception.
    static EngineToLua FindLuaGlobal(const LuaManager& host, const std::string& name);

    std::unique_ptr<std::map<std::string, EngineToLua>> cacheGlobalFunc;
};
