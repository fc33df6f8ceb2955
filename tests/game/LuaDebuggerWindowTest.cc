// The overlay's Lua console: off unless the deployment enables the debugger, downloads only from
// https or loopback without following redirects, logs what it runs; and a Lua script that drives
// the console through the real VM.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "StartedLuaGame.h"
#include "kestrel/engine/gui/GUI.h"
#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/web/WebRequest.h"
#include "kestrel/framework/core/engine/DefaultLogCallbackRegistrar.h"
#include "kestrel/framework/core/engine/Log.h"
#include "kestrel/framework/core/engine/LogCollectionManager.h"
#include "kestrel/framework/core/engine/LoggerImpl.h"
#include "kestrel/game/AllTypes.h"
#include "kestrel/game/ClientConfig.h"
#include "kestrel/game/DebuggerComponent.h"
#include "kestrel/game/LuaDebuggerWindow.h"
#include "support/EngineTest.h"
#include "support/FaultServer.h"

namespace
{

using ::Engine::LogType;
using KTOV_Lumen::Slot::ClientConfig;
using KTOV_Lumen::Slot::LuaDebuggerWindow;
using ::testing::Contains;
using ::testing::HasSubstr;

constexpr const char* kGameMain = "GameMain = {}\nfunction GameMain.Start() end\nreturn GameMain\n";

class LuaDebuggerWindowTest : public EngineTesting::EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // As the composition root installs it: the console's messages go through Log.
        VEX::Kestrel::Engine::Log::SetLogger(std::make_shared<VEX::Kestrel::Engine::LoggerImpl>());
        KTOV_Lumen::Slot::AllTypes::Install();
        game = std::make_unique<GameTest::StartedLuaGame>(kGameMain);
        ClearLog();
    }

    void TearDown() override
    {
        game.reset();
        VEX::Kestrel::Engine::Log::SetLogger(nullptr);
        EngineTest::TearDown();
    }

    void Enable() { ClientConfig::LoadDeploymentConfiguration(R"({"EnableDebugger": true})"); }

    // Runs frames, pumping the network, until the window's download ends.
    void FinishDownload(LuaDebuggerWindow& window)
    {
        for (int i = 0; i < 500 && window.IsDownloading(); ++i)
        {
            ::Engine::WebRequest::WaitForNetwork(20);
            ::Engine::WebRequest::Pump();
            window.OnUpdate(0.02f, 0.02f);
        }
        ASSERT_FALSE(window.IsDownloading());
    }

    std::string Global(const char* name) { return game->Eval(std::string("return tostring(") + name + ")"); }

    std::unique_ptr<GameTest::StartedLuaGame> game;
};

TEST_F(LuaDebuggerWindowTest, TheConsoleIsOffUnlessTheDeploymentEnablesTheDebugger)
{
    LuaDebuggerWindow window;
    window.m_LuaString = "ran = 'yes'";
    window.Run();
    window.Download();
    EXPECT_FALSE(window.IsDownloading());
    EXPECT_EQ(Global("ran"), "nil");
    const auto warnings = Messages(LogType::Warning);
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_THAT(warnings[0], HasSubstr("does not enable the debugger"));

    // A configuration without the member, or with false, leaves it off.
    ClientConfig::LoadDeploymentConfiguration(R"({"AppVersion": "1.0"})");
    EXPECT_FALSE(ClientConfig::DebuggerEnabled());
    ClientConfig::LoadDeploymentConfiguration(R"({"EnableDebugger": false})");
    EXPECT_FALSE(ClientConfig::DebuggerEnabled());
    EXPECT_THROW(ClientConfig::LoadDeploymentConfiguration(R"({"EnableDebugger": "yes"})"), std::exception);
    EXPECT_FALSE(ClientConfig::DebuggerEnabled());

    Enable();
    window.Run();
    EXPECT_EQ(Global("ran"), "yes");
    EXPECT_THAT(Messages(LogType::Log),
                Contains(HasSubstr("[LuaDebuggerWindow] Run 11 bytes of Lua, CRC-32 ")));
    EXPECT_THAT(Messages(LogType::Log), Contains(HasSubstr(", typed in the console.")));
}

TEST_F(LuaDebuggerWindowTest, DownloadsOnlyFromHttpsOrLoopbackAddresses)
{
    Enable();
    const char* refused[] = {
        "http://example.com/test.lua",
        "http://10.0.0.2:8000/test.lua",
        "http://127.0.0.1.example.com/x.lua",
        "ftp://127.0.0.1/test.lua",
        "file:///etc/passwd",
        "not a url",
    };
    for (const char* url : refused)
    {
        LuaDebuggerWindow window;
        window.m_Url = url;
        window.Download();
        EXPECT_FALSE(window.IsDownloading()) << url;
    }
    EXPECT_EQ(::Engine::WebRequest::InFlightCount(), 0);
    const auto warnings = Messages(LogType::Warning);
    ASSERT_EQ(warnings.size(), std::size(refused));
    EXPECT_THAT(warnings[0], HasSubstr("only https or http to a loopback address"));
    // User information never reaches the log.
    LuaDebuggerWindow secret;
    secret.m_Url = "http://user:hunter2@example.com/x.lua";
    secret.Download();
    EXPECT_THAT(Messages(LogType::Warning), testing::Each(testing::Not(HasSubstr("hunter2"))));

    for (const char* allowed :
         {"https://example.invalid/test.lua", "http://localhost:1/x.lua", "http://[::1]:1/x"})
    {
        EXPECT_TRUE(VEX::Kestrel::Core::Asset::Url::Parse(allowed).IsHttpsOrLoopback()) << allowed;
    }
}

TEST_F(LuaDebuggerWindowTest, ADownloadFillsTheConsoleAndTheRunNamesItsSource)
{
    Enable();
    KestrelTest::FaultServer server;
    const std::string script = "downloaded = 40 + 2";
    server.Route("/test.lua", KestrelTest::FaultRoute(std::vector<uint8_t>(script.begin(), script.end())));
    server.Route("/moved.lua", KestrelTest::FaultRoute({}, 302).Header("Location", server.Url("/test.lua")));
    server.Route("/missing.lua", KestrelTest::FaultRoute({}, 404));

    LuaDebuggerWindow window;
    window.m_LuaString = "kept";
    for (const char* path : {"/moved.lua", "/missing.lua"})
    {
        window.m_Url = server.Url(path);
        window.Download();
        ASSERT_TRUE(window.IsDownloading());
        FinishDownload(window);
        EXPECT_EQ(window.m_LuaString, "kept") << path;
        EXPECT_THAT(Messages(LogType::Warning).back(), HasSubstr("[LuaDebuggerWindow] Web requests error: '"))
            << path;
    }

    window.m_Url = server.Url("/test.lua");
    window.Download();
    window.Download();  // a second press while one runs does nothing
    EXPECT_EQ(::Engine::WebRequest::InFlightCount(), 1);
    FinishDownload(window);
    EXPECT_EQ(window.m_LuaString, script);
    window.Run();
    EXPECT_EQ(Global("downloaded"), "42");
    EXPECT_THAT(Messages(LogType::Log),
                Contains(HasSubstr(", downloaded from " + server.Url("/test.lua") + ".")));
}

TEST_F(LuaDebuggerWindowTest, ALuaScriptDrivesTheConsoleThroughTheVm)
{
    ::Engine::GameObject* go = ::Engine::GameObject::Create("Debugger");
    auto* logs = go->AddComponent<VEX::Kestrel::Engine::LogCollectionManager>();
    logs->SetLogCallbackRegistrar(std::make_shared<VEX::Kestrel::Engine::DefaultLogCallbackRegistrar>());
    logs->Init();
    auto* debugger = go->AddComponent<VEX::Kestrel::Engine::DebuggerComponent>();
    debugger->m_ActiveWindow = VEX::Kestrel::Engine::DebuggerActiveWindowType::Open;
    debugger->SetLogCollectionManager(logs);
    Frames(1);
    game->host->luaEnv->SetGlobal("debugger", debugger);
    ::Engine::Debug::Log("from the engine");

    game->host->SafeDoString(R"(
        assert(debugger.ActiveWindow)
        assert(debugger:SelectDebuggerWindow("Console"))
        assert(not debugger:SelectDebuggerWindow("Console/None"))
        debugger.ShowFullWindow = true
        debugger.WindowScale = 2
        debugger:ResetLayout()
        error("raised in Lua")
    )");
    game->host->SafeDoString(R"(
        local logs = debugger:GetRecentLogs(2)
        assert(#logs == 2, #logs)
        assert(logs[1].LogMessage == "from the engine" and logs[1].LogType == "Log")
        assert(logs[2].LogType == "Error" and logs[2].LogMessage:find("raised in Lua", 1, true))
        seen = #debugger:GetRecentLogs()
        ok, message = pcall(function() return debugger:GetRecentLogs(0) end)
    )");
    EXPECT_EQ(Global("seen"), std::to_string(debugger->Console().LogNodes().size()));
    EXPECT_EQ(Global("ok"), "false");
    EXPECT_THAT(Global("message"), HasSubstr("out of the range"));
    EXPECT_TRUE(debugger->ShowFullWindow());
    EXPECT_EQ(debugger->WindowScale(), 1);
    Frames(1);
    EXPECT_EQ(debugger->Console().ErrorCount(), 1);
    EXPECT_THAT(::Engine::GUI::LastPass().at(0).text, "<b>Debugger</b>");
}

}  // namespace
