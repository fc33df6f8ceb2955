// ShellTypes: the shell's registration entry: the Lua host, the scene singletons, the tables, the
// script services and their Lua-bound helpers, the number formatting, the emoji filter and the
// Bezier moves.
#pragma once

#include "framework/core/TypeName.h"
#include "script/LuaEnv.h"
#include "shell/BigInteger.h"
#include "shell/CustomUtil.h"
#include "shell/EngineExtension.h"
#include "shell/EngineObjectExtention.h"
#include "shell/ExTween.h"
#include "shell/HotInterface.h"
#include "shell/InputDelEmoji.h"
#include "shell/LuaHelper.h"
#include "shell/LuaHelpersLuaBindings.h"
#include "shell/LuaManager.h"
#include "shell/LuaMessenger.h"
#include "shell/LuaUpdater.h"
#include "shell/LuaUtils.h"
#include "shell/NumberUtils.h"
#include "shell/RawdataLuaBindings.h"
#include "shell/ScriptServicesLuaBindings.h"
#include "shell/ScrollEventForLua.h"
#include "shell/ShellLuaBindings.h"
#include "shell/TableManager.h"
#include "shell/TextSpriteAssetHolder.h"
#include "shell/WebManager.h"
#include "shell/WillCacheToLocalImageList.h"

// See engine/object/SceneTypeRegistrar.h.
template <class R>
void RegisterShellTypes(R& r)
{
    using KTOV_Lumen::Slot::WebManager;
    using KTOV_Lumen::Slot::WillCacheToLocalImageList;
    // The VM is opaque to scripts: LuaManager hands it out, nothing more.
    r.template Class<Script::LuaEnv>([](auto&) {});
    r.template Component<LuaManager>("LuaManager");
    r.template Component<LuaUpdater>("LuaUpdater");
    r.template Component<TableManager>("TableManager");
    r.template Component<KTOV_Lumen::Slot::TextSpriteAssetHolder>("TextSpriteAssetHolder");
    r.template Component<WebManager>(VEX::Kestrel::Core::TypeName<WebManager>());
    r.template Component<WillCacheToLocalImageList>(
        VEX::Kestrel::Core::TypeName<WillCacheToLocalImageList>());
    r.Lua(&RawdataLuaBindings::Register);
    r.template Component<HotInterface>("HotInterface");
    r.Lua(&LuaHelpersLuaBindings::Register);
    r.template Class<LuaHelper>();
    r.template Class<LuaMessenger>();
    r.template Class<KTOV_Lumen::Slot::LuaUtils>();
    r.template Class<KTOV_Lumen::Slot::ScrollEventForLua>();
    r.template Class<EngineObjectExtention>();
    r.Lua(&KTOV_Lumen::Slot::Common::Utility::EngineExtension::Register);
    r.Lua(&ShellLuaBindings::Register);
    r.Lua(&KTOV_Lumen::Slot::ScriptServicesLuaBindings::Register);
    r.template Class<BigInteger>();
    r.Lua(&KTOV_Lumen::Slot::NumberUtils::Register);
    r.template Component<InputDelEmoji>("InputDelEmoji");
    r.template Enum<InputDelEmoji::SplitType>({{"ASCII", InputDelEmoji::SplitType::ASCII},
                                               {"GB", InputDelEmoji::SplitType::GB},
                                               {"Unicode", InputDelEmoji::SplitType::Unicode},
                                               {"UTF8", InputDelEmoji::SplitType::UTF8}});
    r.template Class<CustomUtil>();
    r.Lua(&ExTween::Register);
}
