// StartedLuaGame: a Lua host whose game has started, from scripts given by the test.
#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "kestrel/script/LuaEnv.h"
#include "kestrel/shell/LuaManager.h"
#include "support/FakeScriptAssets.h"

namespace GameTest
{

// Loads "Common.Main" and "GameMain" from memory through the real LuaManager and starts the game,
// so code that needs LuaManager::HasGameStart and a Lua global table "GameMain" can be tested.
// gameMain must define and return the table GameMain (with a Start function).
class StartedLuaGame
{
public:
    static constexpr const char* kCommonMain =
        "Common = Common or {}\n"
        "function Update() end\nfunction LateUpdate() end\nfunction FixedUpdate() end\n";

    explicit StartedLuaGame(const std::string& gameMain, bool start = true)
        : assets(std::make_shared<ShellTest::FakeScriptAssets>())
    {
        host = LuaManager::Instance();
        host->SetScriptAssetSource(assets);
        host->SetScriptKeyProvider([] { return ShellTest::TestKey(); });
        assets->SetModule("Common.Main", kCommonMain);
        assets->SetModule("GameMain", gameMain);
        assets->SetList("list.txt", ShellTest::FakeScriptAssets::ModulePath("Common/Main") + "\n" +
                                        ShellTest::FakeScriptAssets::ModulePath("GameMain") + "\n");
        bool loaded = false;
        std::string failure;
        host->LoadLuaScripts(
            "list.txt", [&loaded] { loaded = true; }, nullptr,
            [&failure](const std::string& message) { failure = message; });
        EXPECT_TRUE(loaded) << failure;
        host->OnInit();
        if (start)
        {
            host->StartGame();
        }
    }

    // The first result of a Lua expression statement ("return ..."), as text.
    std::string Eval(const std::string& chunk)
    {
        return host->luaEnv->DoString(chunk).at(0).As<std::string>();
    }

    std::shared_ptr<ShellTest::FakeScriptAssets> assets;
    LuaManager* host = nullptr;
};

}  // namespace GameTest
