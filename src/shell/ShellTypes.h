// ShellTypes: the shell's registration entry: the Lua host, the scene singletons, the tables, the
// script services and their Lua-bound helpers, the number formatting, the emoji filter and the
// Bezier moves.
#pragma once

#include "kestrel/framework/core/TypeName.h"
#include "kestrel/script/LuaEnv.h"
#include "kestrel/shell/BigInteger.h"
#include "kestrel/shell/CustomUtil.h"
#include "kestrel/shell/EngineExtension.h"
#include "kestrel/shell/EngineObjectExtention.h"
#include "kestrel/shell/ExTween.h"
#include "kestrel/shell/HotInterface.h"
#include "kestrel/shell/InputDelEmoji.h"
#include "kestrel/shell/LuaHelper.h"
#include "kestrel/shell/LuaHelpersLuaBindings.h"
#include "kestrel/shell/LuaManager.h"
#include "kestrel/shell/LuaMessenger.h"
#include "kestrel/shell/LuaUpdater.h"
#include "kestrel/shell/LuaUtils.h"
#include "kestrel/shell/NumberUtils.h"
#include "kestrel/shell/RawdataLuaBindings.h"
#include "kestrel/shell/ScriptServicesLuaBindings.h"
#include "kestrel/shell/ScrollEventForLua.h"
#include "kestrel/shell/ShellLuaBindings.h"
#include "kestrel/shell/TableManager.h"
#include "kestrel/shell/TextSpriteAssetHolder.h"
#include "kestrel/shell/WebManager.h"
#include "kestrel/shell/WillCacheToLocalImageList.h"

// See engine/object/SceneTypeRegistrar.h.
template <class R>
void RegisterShellTypes(R& r)
{
    using KTOV_Lumen::Slot::WebManager;
    using KTOV_Lumen::Slot::WillCacheToLocalImageList;
    // The VM is opaque to scripts: LuaManager hands it out, nothing more.
    r.template Class<Script::LuaEnv>([](auto&) {});
    // A component's name is given here as a literal, so renaming the C++ class leaves the
    // registered name as it was until the string is changed too.
    r.template Component<LuaManager>("LuaManager");
    r.template Component<LuaUpdater>("LuaUpdater");
    // Its Describe is defined in TableManager.cc and instantiated there for two describer types
    // only; a registrar that passes another type would not link.
    r.template Component<TableManager>("TableManager");
    r.template Component<KTOV_Lumen::Slot::TextSpriteAssetHolder>("TextSpriteAssetHolder");
    // The name is derived from the type here, unlike the literals above, so renaming the class or
    // moving it to another namespace can change the registered name.
    r.template Component<WebManager>(VEX::Kestrel::Core::TypeName<WebManager>());
    r.template Component<WillCacheToLocalImageList>(
        VEX::Kestrel::Core::TypeName<WillCacheToLocalImageList>());
    r.Lua(&RawdataLuaBindings::Register);
    r.template Component<HotInterface>("HotInterface");
    r.Lua(&LuaHelpersLuaBindings::Register);
    r.template Class<LuaHelper>();
    r.template Class<LuaMessenger>();
    r.template Class<KTOV_Lumen::Slot::LuaUtils>();
    // Its Describe names AddListener and no constructor, since the object needs an event and an
    // owner supplied from C++.
    r.template Class<KTOV_Lumen::Slot::ScrollEventForLua>();
    r.template Class<EngineObjectExtention>();
    r.Lua(&KTOV_Lumen::Slot::Common::Utility::EngineExtension::Register);
    // Goes through a function of its own because TextManager's SetTextById needs an adapter that
    // chooses the overload by the widget's class.
    r.Lua(&ShellLuaBindings::Register);
    r.Lua(&KTOV_Lumen::Slot::ScriptServicesLuaBindings::Register);
    r.template Class<BigInteger>();
    r.Lua(&KTOV_Lumen::Slot::NumberUtils::Register);
    r.template Component<InputDelEmoji>("InputDelEmoji");
    // The pairs are written by hand: a new SplitType value stays unknown to this registration
    // until it is added here, and the strings do not follow a renamed enumerator.
    r.template Enum<InputDelEmoji::SplitType>({{"ASCII", InputDelEmoji::SplitType::ASCII},
                                               {"GB", InputDelEmoji::SplitType::GB},
                                               {"Unicode", InputDelEmoji::SplitType::Unicode},
                                               {"UTF8", InputDelEmoji::SplitType::UTF8}});
    r.template Class<CustomUtil>();
    r.Lua(&ExTween::Register);
}
