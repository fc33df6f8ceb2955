// UiLuaTest: the engine fixture with a Lua VM that knows the engine, platform, shell and UI classes.
#pragma once

#include <string>

#include "kestrel/engine/EngineTypes.h"
#include "kestrel/engine/object/SceneTypeRegistrar.h"
#include "kestrel/platform/PlatformTypes.h"
#include "kestrel/script/LuaEnv.h"
#include "kestrel/script/LuaTypeRegistrar.h"
#include "kestrel/shell/ShellTypes.h"
#include "kestrel/ui/UiTypes.h"
#include "support/EngineTest.h"

namespace UiTesting
{

class UiLuaTest : public EngineTesting::EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        Engine::SceneTypeRegistrar scene;
        KTOV_Lumen::Slot::RegisterUiTypes(scene);
        Script::LuaTypeRegistrar lua(env);
        Engine::RegisterEngineTypes(lua);
        Platform::RegisterPlatformTypes(lua);
        RegisterShellTypes(lua);
        KTOV_Lumen::Slot::RegisterUiTypes(lua);
    }

    // The chunk's first result as text.
    std::string Eval(const std::string& chunk) { return env.DoString(chunk).at(0).As<std::string>(); }

    Script::LuaEnv env;
};

}  // namespace UiTesting
