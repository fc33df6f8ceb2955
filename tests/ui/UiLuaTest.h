// UiLuaTest: the engine fixture with a Lua VM that knows the engine, platform, shell and UI classes.
#pragma once

#include <string>

#include "engine/EngineTypes.h"
#include "engine/object/SceneTypeRegistrar.h"
#include "platform/PlatformTypes.h"
#include "script/LuaEnv.h"
#include "script/LuaTypeRegistrar.h"
#include "shell/ShellTypes.h"
#include "support/EngineTest.h"
#include "ui/UiTypes.h"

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
