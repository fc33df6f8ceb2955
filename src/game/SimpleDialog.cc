// SimpleDialog: the network-error panel before the game starts, Lua's GameMain.OpenDialog after.
#include "game/SimpleDialog.h"

#include <memory>
#include <string>

#include "framework/core/engine/Log.h"
#include "game/GameEntry.h"
#include "game/GameLaunch.h"
#include "script/LuaEnv.h"
#include "script/LuaException.h"
#include "shell/LuaManager.h"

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
        openDialog.Call(static_cast<int>(data.Mode), data.Title, data.Content, data.ConfirmText,
                        data.CancelText, data.OnClickConfirmButton, data.OnClickCancelButton, clearStack);
    }
    catch (const std::exception& e)
    {
        const auto* luaError = dynamic_cast<const Script::LuaException*>(&e);
        VEX::Kestrel::Engine::Log::ErrorFormat("[SimpleDialog] GameMain.OpenDialog failed: {0}\n {1}",
                                               e.what(), luaError ? luaError->Traceback() : std::string());
    }
}
