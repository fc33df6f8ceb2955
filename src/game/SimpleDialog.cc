// SimpleDialog: the network-error panel before the game starts, Lua's GameMain.OpenDialog after.
#include "game/SimpleDialog.h"

#include <lua.hpp>

#include <memory>
#include <new>

#include "framework/core/engine/Log.h"
#include "game/GameEntry.h"
#include "game/GameLaunch.h"
#include "script/LuaBoundary.h"
#include "script/LuaEnv.h"
#include "script/LuaException.h"
#include "shell/LuaManager.h"

namespace
{

// A dialog button's action as Lua receives it: a plain Lua function (nil for no action).
struct LuaAction
{
    std::shared_ptr<const std::function<void()>> fn;
};

using ActionSlot = std::shared_ptr<const std::function<void()>>;
constexpr const char* kActionMetatable = "kestrel.SimpleDialog.action";

int CollectAction(lua_State* L)
{
    static_cast<ActionSlot*>(lua_touserdata(L, 1))->~ActionSlot();
    return 0;
}

int CallAction(lua_State* L)
{
    return Script::Boundary::CallCpp(L,
                                     [](lua_State* L) -> int
                                     {
                                         const ActionSlot& slot =
                                             *static_cast<ActionSlot*>(lua_touserdata(L, lua_upvalueindex(1)));
                                         if (slot && *slot)
                                         {
                                             (*slot)();
                                         }
                                         return 0;
                                     });
}

}  // namespace

namespace Script
{

template <>
struct IsSpecialClass<LuaAction> : std::true_type
{
};

template <>
struct LuaConvert<LuaAction>
{
    static constexpr bool kRaises = true;

    // Runs inside a protected step: the metatable exists before the slot is made, so a raise
    // after that leaves nothing the collector would miss.
    static void Push(lua_State* L, const LuaAction& action)
    {
        if (!action.fn || !*action.fn)
        {
            lua_pushnil(L);
            return;
        }
        if (luaL_newmetatable(L, kActionMetatable))
        {
            lua_pushcfunction(L, &CollectAction);
            lua_setfield(L, -2, "__gc");
        }
        lua_pop(L, 1);
        void* memory = lua_newuserdatauv(L, sizeof(ActionSlot), 0);
        new (memory) ActionSlot(action.fn);
        luaL_setmetatable(L, kActionMetatable);
        lua_pushcclosure(L, &CallAction, 1);
    }
};

}  // namespace Script

namespace
{

LuaAction ToLua(const std::function<void()>& action)
{
    return LuaAction{action ? std::make_shared<const std::function<void()>>(action) : nullptr};
}

}  // namespace

void SimpleDialog::Show(const SimpleDialogData& data, bool clearStack)
{
    if (KTOV_Lumen::Slot::GameEntry::Instance() == nullptr)
    {
        return;
    }
    LuaManager* host = LuaManager::Instance();
    if (!host->HasGameStart())
    {
        if (GameLaunch* launch = GameLaunch::Instance())
        {
            launch->ShowNetWorkError();
        }
        return;
    }
    const std::shared_ptr<Script::LuaEnv> env = host->GetLuaEnv();
    if (!env)
    {
        return;
    }
    try
    {
        const auto gameMain = env->GetGlobal<Script::LuaTable>("GameMain");
        const auto openDialog = gameMain.Get<Script::LuaFunction>("OpenDialog");
        openDialog.Call(static_cast<int>(data.Mode), data.Title, data.Content, data.ConfirmText, data.CancelText,
                        ToLua(data.OnClickConfirmButton), ToLua(data.OnClickCancelButton), clearStack);
    }
    catch (const std::exception& e)
    {
        const auto* luaError = dynamic_cast<const Script::LuaException*>(&e);
        VEX::Kestrel::Engine::Log::ErrorFormat("[SimpleDialog] GameMain.OpenDialog failed: {0}\n {1}", e.what(),
                                               luaError ? luaError->Traceback() : std::string());
    }
}
