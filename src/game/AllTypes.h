// AllTypes: the composition's one type registration: every library's entry, for the type
// registry and for the Lua VMs.
#pragma once

#include "kestrel/engine/EngineTypes.h"
#include "kestrel/framework/asset/engine/AssetEngineTypes.h"
#include "kestrel/framework/core/engine/CoreEngineTypes.h"
#include "kestrel/game/GameTypes.h"
#include "kestrel/online/OnlineTypes.h"
#include "kestrel/platform/PlatformTypes.h"
#include "kestrel/shell/ShellTypes.h"
#include "kestrel/ui/UiTypes.h"

namespace Engine
{
class SceneTypeRegistrar;
}

namespace Script
{
class LuaEnv;
class LuaTypeRegistrar;
}  // namespace Script

namespace KTOV_Lumen::Slot
{

// Every library's registration entry, lowest layer first (see engine/object/SceneTypeRegistrar.h).
template <class R>
void RegisterAllTypes(R& r)
{
    ::Engine::RegisterEngineTypes(r);
    ::Platform::RegisterPlatformTypes(r);
    VEX::Kestrel::Engine::RegisterCoreEngineTypes(r);
    VEX::Kestrel::Engine::RegisterAssetEngineTypes(r);
    ::RegisterShellTypes(r);
    Networks::RegisterOnlineTypes(r);
    RegisterUiTypes(r);
    RegisterGameTypes(r);
}

class AllTypes
{
public:
    // The types of a program built on the game (the headless host's own components): its entry
    // for each registrar.
    struct ProgramEntry
    {
        void (*scene)(::Engine::SceneTypeRegistrar&) = nullptr;
        void (*lua)(Script::LuaTypeRegistrar&) = nullptr;
    };

    AllTypes() = delete;

    // Runs every library's entry, then the program's, for the type registry now and for every Lua
    // VM the Lua host makes from now on. A program entry, once given, stays: the composition root
    // installs again without one when it wakes. Running it again changes nothing else. Main thread.
    static void Install(ProgramEntry program);
    static void Install() { Install(ProgramEntry{}); }
    // Every library's entry and the installed program's, for one VM.
    static void Bind(Script::LuaEnv& env);
};

}  // namespace KTOV_Lumen::Slot
