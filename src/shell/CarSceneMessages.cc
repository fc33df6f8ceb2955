// CarSceneMessages: protected calls into the Lua SlotManager and broadcasts to the car scene.
#include "kestrel/shell/CarSceneMessages.h"

#include <exception>
#include <memory>
#include <utility>
#include <vector>

#include "kestrel/engine/object/GlobalState.h"
#include "kestrel/engine/object/Object.h"
#include "kestrel/framework/core/Utility.Text.h"
#include "kestrel/framework/core/engine/Log.h"
#include "kestrel/platform/Messenger.h"
#include "kestrel/script/LuaEnv.h"
#include "kestrel/script/LuaException.h"
#include "kestrel/script/LuaFunction.h"
#include "kestrel/script/LuaTable.h"
#include "kestrel/shell/LuaManager.h"

using VEX::Kestrel::Core::FormatArg;
using VEX::Kestrel::Engine::Log;

namespace
{

// Carries car scene messages three ways: into methods of the Lua table SlotManager, out through
// Platform::Messenger, and into a progress callback. The Lua calls all pass through
// CallSlotManager, which gives up quietly when there is nothing to call and turns exceptions into
// one log line. Broadcasts and the progress callback have no such guard, so what they throw
// reaches the caller. The callback is static state, and the function joined here empties it.
[[maybe_unused]] const bool s_Joined =
    ::Engine::GlobalState::Join([] { CarSceneMessages::OnCleanCarProgressCallback = nullptr; });

// SlotManager:function(name, args...), when the VM, the table and the function are there. A Lua
// error is logged with its traceback and goes no further.
template <class... A>
void CallSlotManager(const char* member, const char* function, const std::string& name, const A&... args)
{
    // The shared pointer is held to the end of the call, so the environment outlives the table and
    // function values taken from it below.
    const std::shared_ptr<Script::LuaEnv> env = LuaManager::FindOpenLuaEnv();
    if (!env)
    {
        return;
    }
    try
    {
        const auto slotManager = env->GetGlobal<Script::LuaValue>("SlotManager");
        // Read as a general LuaValue first, so a missing global or one of another type is a quiet
        // return and not a failed conversion.
        if (slotManager.Type() != LUA_TTABLE)
        {
            return;
        }
        const auto table = slotManager.As<Script::LuaTable>();
        const auto target = table.Get<Script::LuaValue>(function);
        if (target.IsNil())
        {
            return;
        }
        // The table goes in as the first argument, which is what Lua's colon call does for self.
        target.As<Script::LuaFunction>().Call(table, name, args...);
    }
    catch (const std::exception& e)
    {
        // Other exceptions are caught too; they have no traceback, so that part of the log line
        // stays empty.
        const auto* luaError = dynamic_cast<const Script::LuaException*>(&e);
        // Kept here: the format arguments only view their texts.
        const std::string traceback = luaError ? luaError->Traceback() : std::string();
        const std::vector<FormatArg> logArgs{member, name, e.what(), traceback};
        Log::ErrorFormat("{0} failed! name = {1} with err = {2}\n{3}", &logArgs);
    }
}

}  // namespace

void CarSceneMessages::SendMessageToLuaCarView(const std::string& name)
{
    CallSlotManager("SendMessageToLuaCarView", "SendMessageToLuaView", name);
}

void CarSceneMessages::SendMessageToLuaView(const std::string& name, const std::string& direction)
{
    CallSlotManager("SendMessageToLuaView", "SendMessageAndParamToLuaView", name, direction);
}

void CarSceneMessages::SendMessageToLuaView(const std::string& name, const char* direction)
{
    // The explicit std::string selects the string overload; passing the pointer on would call this
    // one again without end. Null becomes an empty text, since a std::string cannot be built from
    // null.
    SendMessageToLuaView(name, std::string(direction ? direction : ""));
}

void CarSceneMessages::SendMessageToLuaView(const std::string& name, bool direction)
{
    CallSlotManager("SendMessageToLuaView", "SendMessageAndParamToLuaView", name, direction);
}

void CarSceneMessages::SendMessageToLuaView(const std::string& name, int direction)
{
    CallSlotManager("SendMessageToLuaView", "SendMessageAndParamToLuaView", name, direction);
}

void CarSceneMessages::DoCleanCarCallBack(float progress)
{
    // Calling an empty std::function throws bad_function_call, so an unset callback is skipped.
    if (OnCleanCarProgressCallback)
    {
        OnCleanCarProgressCallback(progress);
    }
}

void CarSceneMessages::SendMessageToCar(const std::string& name)
{
    Platform::Messenger::Broadcast(name);
}

void CarSceneMessages::SendMessageToCSteal(const std::string& name)
{
    SendMessageToCar(name);
}

void CarSceneMessages::SendMessageToCar(const std::string& name, int type)
{
    // The payload type is spelled out, so it stays int whatever is passed here.
    Platform::Messenger::Broadcast<int>(name, type);
}

void CarSceneMessages::SendDataToCar(const std::string& name, const std::string& damageInfo)
{
    Platform::Messenger::Broadcast<std::string>(name, damageInfo);
}

void CarSceneMessages::LoadLuaScriptsByPath(const std::string& LuaFileListFileName,
                                            std::function<void()> onSuccess,
                                            std::function<void(const std::string&)> onFailure)
{
    LuaManager::Instance()->LoadLuaScripts(LuaFileListFileName, std::move(onSuccess), nullptr,
                                           std::move(onFailure));
}
