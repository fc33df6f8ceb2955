// SimpleDialog: the network-error panel before the game starts, Lua's GameMain.OpenDialog after.
#include "kestrel/game/SimpleDialog.h"

#include <memory>
#include <string>

#include "kestrel/framework/core/engine/Log.h"
#include "kestrel/game/GameEntry.h"
#include "kestrel/game/GameLaunch.h"
#include "kestrel/script/LuaEnv.h"
#include "kestrel/script/LuaException.h"
#include "kestrel/shell/LuaManager.h"

void SimpleDialog::Show(const SimpleDialogData& data, bool clearStack)
{
    if (KTOV_Lumen::Slot::GameEntry::Instance() == nullptr)
    {
        return;
    }
    LuaManager* host = LuaManager::Instance();
    if (!host->HasGameStart())
    {
        // With no launch object either, the request is dropped silently.
        if (GameLaunch* launch = GameLaunch::Instance())
        {
            launch->ShowNetWorkError();
        }
        return;
    }
    // Holding a shared pointer keeps the environment alive until the call below has returned.
    const std::shared_ptr<Script::LuaEnv> env = host->GetLuaEnv();
    if (!env)
    {
        return;
    }
    try
    {
        // Both lookups sit inside the try, so a missing table or function ends in the same log
        // line as an error raised by the dialog itself.
        const auto gameMain = env->GetGlobal<Script::LuaTable>("GameMain");
        const auto openDialog = gameMain.Get<Script::LuaFunction>("OpenDialog");
        // Lua receives these by position: the confirm text goes before the cancel text, the
        // reverse of their order in SimpleDialogData. TwoButtons arrives as 2.
        openDialog.Call(static_cast<int>(data.Mode), data.Title, data.Content, data.ConfirmText,
                        data.CancelText, data.OnClickConfirmButton, data.OnClickCancelButton, clearStack);
    }
    catch (const std::exception& e)
    {
        // Only a Lua error carries a traceback; other exceptions are logged with an empty one.
        const auto* luaError = dynamic_cast<const Script::LuaException*>(&e);
        VEX::Kestrel::Engine::Log::ErrorFormat("[SimpleDialog] GameMain.OpenDialog failed: {0}\n {1}",
                                               e.what(), luaError ? luaError->Traceback() : std::string());
    }
}
