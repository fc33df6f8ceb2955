// GameTypes: the game library's registration entry: the composition root, the launch and the
// launch screen's components, localisation's text component, the crash-report bridge and the
// Lua-bound helpers.
#pragma once

#include "kestrel/framework/core/TypeName.h"
#include "kestrel/game/BuglyManager.h"
#include "kestrel/game/ClientConfig.h"
#include "kestrel/game/DebuggerComponent.h"
#include "kestrel/game/GameEntry.h"
#include "kestrel/game/GameLaunch.h"
#include "kestrel/game/GameLuaBindings.h"
#include "kestrel/game/GameLuaBindingsLang.h"
#include "kestrel/game/GameUtilityLuaBindings.h"
#include "kestrel/game/LangCmpt.h"
#include "kestrel/game/LangLuaCmpt.h"
#include "kestrel/game/LoadingIconController.h"
#include "kestrel/game/TextId.h"
#include "kestrel/game/UILaunch.h"
#include "kestrel/game/UINoticeTip.h"

namespace KTOV_Lumen::Slot
{

// See engine/object/SceneTypeRegistrar.h.
template <class R>
void RegisterGameTypes(R& r)
{
    // The type is the template argument and its registered name a separate string, so renaming the
    // C++ class leaves the registered name as it was.
    r.template Component<GameEntry>("KTOV_Lumen.Slot.GameEntry");
    r.template Component<ClientConfig>("KTOV_Lumen.Slot.ClientConfig");
    // Here the name comes from TypeName instead of a literal, so it follows whatever that yields
    // for the class.
    r.template Component<VEX::Kestrel::Engine::DebuggerComponent>(
        VEX::Kestrel::Core::TypeName<VEX::Kestrel::Engine::DebuggerComponent>());
    // Pairs each name with its value by hand; an enumerator added later needs its own entry.
    r.template Enum<VEX::Kestrel::Engine::DebuggerActiveWindowType>({
        {"Auto", VEX::Kestrel::Engine::DebuggerActiveWindowType::Auto},
        {"Close", VEX::Kestrel::Engine::DebuggerActiveWindowType::Close},
        {"Open", VEX::Kestrel::Engine::DebuggerActiveWindowType::Open},
    });
    // The leading colons pick the global classes, as this function sits inside KTOV_Lumen::Slot,
    // where a class of the same name would be found first.
    r.template Component<::GameLaunch>("GameLaunch");
    r.template Component<::UILaunch>("UILaunch");
    r.template Component<::UINoticeTip>("UINoticeTip");
    r.template Component<::LoadingIconController>("LoadingIconController");
    r.template Component<TextId>(VEX::Kestrel::Core::TypeName<TextId>());
    r.template Component<::LangCmpt>("LangCmpt");
    r.template Component<::LangLuaCmpt>("LangLuaCmpt");
    r.template Component<Bugly::BuglyManager>("Bugly.BuglyManager");
    // The Register functions are handed over as pointers, not called here; the registrar receives
    // them and supplies the LuaEnv when it runs them.
    r.Lua(&GameLuaBindings::Register);
    r.Lua(&::GameLuaBindingsLang::Register);
    r.Lua(&::GameUtilityLuaBindings::Register);
}

}  // namespace KTOV_Lumen::Slot
