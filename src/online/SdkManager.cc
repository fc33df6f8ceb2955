// SdkManager: Java bridge calls and the dispatch of Android messages to Lua globals.
#include "online/SdkManager.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include "engine/object/Debug.h"
#include "engine/object/Object.h"
#include "framework/core/Exceptions.h"
#include "framework/core/Utility.Text.h"
#include "framework/core/engine/Log.h"
#include "script/LuaEnv.h"
#include "script/LuaException.h"
#include "shell/LuaManager.h"

using VEX::Kestrel::Core::FormatException;
using VEX::Kestrel::Engine::Log;
namespace Utility = VEX::Kestrel::Core::Utility;

namespace
{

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
        const auto* luaError = dynamic_cast<const Script::LuaException*>(&e);
        Log::Error("AndroidGlobalCallBack " + name + " failed: " + e.what() +
                   (luaError ? "\n" + luaError->Traceback() : std::string()));
        return false;
    }
}

}  // namespace

void SdkManager::InitManual()
{
    ::Engine::Debug::Log("SdkManager InitManual ...");
    cacheGlobalFunc = std::make_unique<std::map<std::string, EngineToLua>>();
}

void SdkManager::AndroidGlobalCallBack(const std::string& strJsonData)
{
    if (strJsonData.size() > kMaxMessageBytes)
    {
        throw FormatException(
            Utility::Text::Format("The Android message is larger than {0} bytes.", kMaxMessageBytes));
    }
    rapidjson::Document message;
    message.Parse<rapidjson::kParseIterativeFlag>(strJsonData.data(), strJsonData.size());
    if (message.HasParseError())
    {
        throw FormatException(std::string("The Android message is not valid JSON: ") +
                              rapidjson::GetParseError_En(message.GetParseError()));
    }
    if (!message.IsObject())
    {
        throw FormatException("The Android message is not a JSON object.");
    }
    const std::string name = StringMember(message, "funcName");
    const std::string params = StringMember(message, "params");

    if (!cacheGlobalFunc)
    {
        return;
    }
    auto cached = cacheGlobalFunc->find(name);
    if (cached != cacheGlobalFunc->end())
    {
        // Copied: the Lua function may run InitManual and replace the cache.
        const EngineToLua function = cached->second;
        CallLogged(function, name, params);
        return;
    }
    // Looked up, not made: a message must not bring up the Lua host.
    LuaManager* host = ::Engine::Object::FindObjectOfType<LuaManager>();
    if (host == nullptr || !host->HasGameStart())
    {
        return;
    }
    EngineToLua function;
    try
    {
        function = FindLuaGlobal(*host, name);
    }
    catch (const std::exception& e)
    {
        Log::Error("AndroidGlobalCallBack " + name + " could not be read: " + e.what());
        return;
    }
    if (!function)
    {
        Log::Error(kMissingGlobalMessage + name);
        return;
    }
    // Cached only after a call that succeeded, so a failing function is fetched again next time.
    if (CallLogged(function, name, params) && cacheGlobalFunc)
    {
        (*cacheGlobalFunc)[name] = function;
    }
}

SdkManager::EngineToLua SdkManager::FindLuaGlobal(const LuaManager& host, const std::string& name)
{
    const std::shared_ptr<Script::LuaEnv> env = host.GetLuaEnv();
    if (!env || env->IsDisposed())
    {
        return {};
    }
    return env->GetGlobal<EngineToLua>(name);
}

void SdkManager::CallAndroidStaticVoid(const std::string& classPath, const std::string& methodName,
                                       const std::vector<Platform::JavaValue>& args)
{
    Platform::JavaBridge::CallStaticVoid(classPath, methodName, args);
}

std::optional<std::string> SdkManager::CallAndroidStaticString(const std::string& classPath,
                                                               const std::string& methodName,
                                                               const std::vector<Platform::JavaValue>& args)
{
    return Platform::JavaBridge::CallStaticString(classPath, methodName, args);
}
