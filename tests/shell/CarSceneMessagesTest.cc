// CarSceneMessages against a real Lua VM: messages to the Lua SlotManager, the craft's progress
// callback, script lists through the Lua host, and broadcasts to the car scene.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kestrel/engine/object/GlobalState.h"
#include "kestrel/platform/Messenger.h"
#include "kestrel/script/LuaEnv.h"
#include "kestrel/shell/CarSceneMessages.h"
#include "kestrel/shell/LuaManager.h"
#include "support/FakeScriptAssets.h"
#include "support/ShellTest.h"
#include "support/SlotManagerScript.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace
{

class CarSceneMessagesTest : public ShellTest::ShellFixture
{
protected:
    // Goes through LuaManager::Instance(), so a test about the time before the VM must not call
    // it.
    Script::LuaEnv& Vm() { return *LuaManager::Instance()->luaEnv; }
    // The chunk has to return a value, because at(0) throws on an empty result list.
    std::string Eval(const std::string& chunk) { return Vm().DoString(chunk).at(0).As<std::string>(); }
};

// ---- Messages to Lua ----

TEST_F(CarSceneMessagesTest, CarViewMessageBeforeTheVmDoesNothingAndCreatesNoHost)
{
    CarSceneMessages::SendMessageToLuaCarView("MSG_EARLY");
    CarSceneMessages::SendMessageToLuaView("MSG_EARLY", true);

    // The lookup uses FindObjectOfType because asking LuaManager::Instance() could itself bring
    // about the host whose absence is being checked.
    EXPECT_EQ(Engine::Object::FindObjectOfType<LuaManager>(true), nullptr);
    EXPECT_TRUE(Messages(Engine::LogType::Error).empty());
}

TEST_F(CarSceneMessagesTest, CarViewMessageReachesSlotManagerAsAMethodCall)
{
    Vm().DoString(ShellTest::kSlotManagerScript);

    CarSceneMessages::SendMessageToLuaCarView("MSG_END_REPAIR_CAR");
    CarSceneMessages::SendMessageToLuaCarView("MSG_LEVEL_COMPLETED");

    // Joining the recorded calls into one string checks their number and their order along with
    // their content.
    EXPECT_EQ(Eval("return table.concat(calls, '|')"), "true:MSG_END_REPAIR_CAR|true:MSG_LEVEL_COMPLETED");
}

TEST_F(CarSceneMessagesTest, ViewMessageCarriesAStringBooleanOrInteger)
{
    Vm().DoString(ShellTest::kSlotManagerScript);

    CarSceneMessages::SendMessageToLuaView("A", true);
    CarSceneMessages::SendMessageToLuaView("B", 3);
    // A string literal converts to bool more readily than to std::string, so this call guards
    // against the text arriving in Lua as a boolean.
    CarSceneMessages::SendMessageToLuaView("C", "left");
    CarSceneMessages::SendMessageToLuaView("D", std::string("right"));

    // The integer has to stay one on its way into Lua: a value pushed as a float would not be
    // reported as integer:3.
    EXPECT_EQ(Eval("return table.concat(calls, '|')"),
              "true:A:boolean:true|true:B:integer:3|true:C:string:left|true:D:string:right");
}

TEST_F(CarSceneMessagesTest, MissingSlotManagerOrFunctionIsSilent)
{
    // Three ways for the target to be absent: no global at all, a global that is not a table, and
    // a table without the functions.
    for (const char* setup : {"SlotManager = nil", "SlotManager = 5", "SlotManager = {}"})
    {
        SCOPED_TRACE(setup);
        // The chunks run in the same VM, each replacing the SlotManager left by the one before.
        Vm().DoString(setup);
        CarSceneMessages::SendMessageToLuaCarView("X");
        CarSceneMessages::SendMessageToLuaView("X", 1);
    }
    EXPECT_TRUE(Messages(Engine::LogType::Error).empty());
}

TEST_F(CarSceneMessagesTest, LuaErrorIsLoggedAndNeverThrown)
{
    // Both functions raise an error, so each of the two C++ entry points is tested on its own
    // failure path.
    Vm().DoString(
        "SlotManager = {}\n"
        "function SlotManager:SendMessageToLuaView(name) error('view gone: ' .. name) end\n"
        "function SlotManager:SendMessageAndParamToLuaView(name, v) error('bad param') end\n");

    EXPECT_NO_THROW(CarSceneMessages::SendMessageToLuaCarView("MSG_CRAFT_GUIDE_NEXT"));
    EXPECT_NO_THROW(CarSceneMessages::SendMessageToLuaView("MSG_X", 1));

    const std::vector<std::string> errors = Messages(Engine::LogType::Error);
    // One log entry per failed call, in call order. The ASSERT stops the test here if there are
    // fewer, before errors[0] and errors[1] are read.
    ASSERT_EQ(errors.size(), 2u);
    // The entry has to name the entry point and the message, and the next check looks for the Lua
    // error text in the same entry.
    EXPECT_THAT(errors[0],
                HasSubstr("SendMessageToLuaCarView failed! name = MSG_CRAFT_GUIDE_NEXT with err = "));
    EXPECT_THAT(errors[0], HasSubstr("view gone: MSG_CRAFT_GUIDE_NEXT"));
    EXPECT_THAT(errors[1], HasSubstr("SendMessageToLuaView failed! name = MSG_X"));
    // The VM is still usable afterwards.
    EXPECT_EQ(Eval("return 'alive'"), "alive");
}

TEST_F(CarSceneMessagesTest, DisposedVmIsLikeNoVm)
{
    Vm().DoString(ShellTest::kSlotManagerScript);
    // The script was loaded before this, so the silence that follows comes from the disposed VM
    // and not from a missing SlotManager.
    LuaManager::Instance()->Dispose();

    EXPECT_NO_THROW(CarSceneMessages::SendMessageToLuaCarView("X"));
    EXPECT_TRUE(Messages(Engine::LogType::Error).empty());
}

TEST_F(CarSceneMessagesTest, CleanCarProgressGoesToTheCallbackWhenSet)
{
    // No callback is set yet, and reporting progress must then do nothing.
    EXPECT_NO_THROW(CarSceneMessages::DoCleanCarCallBack(0.5f));
    std::vector<float> progress;
    // The lambda refers to a local vector, so it must not be called once this test has ended. The
    // reset below clears it before then.
    CarSceneMessages::OnCleanCarProgressCallback = [&progress](float p) { progress.push_back(p); };

    CarSceneMessages::DoCleanCarCallBack(0.25f);
    CarSceneMessages::DoCleanCarCallBack(1.0f);

    EXPECT_THAT(progress, ElementsAre(0.25f, 1.0f));
    // Set from Lua, so gone with the engine's reset like the VM that set it.
    EndPlayer();
    // The player is ended first, and only then is the global state reset, which empties the static
    // callback.
    Engine::GlobalState::Reset();
    EXPECT_FALSE(CarSceneMessages::OnCleanCarProgressCallback);
}

TEST_F(CarSceneMessagesTest, ScriptListsLoadThroughTheLuaHost)
{
    auto assets = std::make_shared<ShellTest::FakeScriptAssets>();
    // Source and key have to be in place before the first list is requested.
    LuaManager::Instance()->SetScriptAssetSource(assets);
    LuaManager::Instance()->SetScriptKeyProvider([] { return ShellTest::TestKey(); });
    // The module is registered by its dotted name, while the list refers to it by its slashed
    // path. The load succeeds only if both lead to the same asset.
    assets->SetModule("Craft.Wash", "return 1");
    assets->SetList("craft.txt", ShellTest::FakeScriptAssets::ModulePath("Craft/Wash") + "\n");
    int successes = 0;
    std::vector<std::string> failures;
    auto onFailure = [&failures](const std::string& message) { failures.push_back(message); };

    CarSceneMessages::LoadLuaScriptsByPath(
        "craft.txt", [&successes] { ++successes; }, onFailure);
    // This list was not registered, so the call has to end in onFailure alone: successes stays at
    // 1 from the first list and failures gets its single entry.
    CarSceneMessages::LoadLuaScriptsByPath(
        "missing.txt", [&successes] { ++successes; }, onFailure);

    EXPECT_EQ(successes, 1);
    EXPECT_EQ(failures.size(), 1u);
}

// ---- Messages to the car scene ----

TEST_F(CarSceneMessagesTest, CarMessagesAreBroadcastWithTheirArgument)
{
    using Platform::Messenger;
    std::vector<std::string> heard;
    Messenger::AddListener("MSG_L2C_STEALSTATES_TRUE",
                           Messenger::Callback<>::FromCallable([&] { heard.push_back("steal"); }));
    Messenger::AddListener("DoOperatorEnd",
                           Messenger::Callback<>::FromCallable([&] { heard.push_back("end"); }));
    // The argument type is part of the registration: SetType is heard as an int, Damage as a
    // string, and the two listeners above take no argument.
    Messenger::AddListener<int>("SetType", Messenger::Callback<int>::FromCallable(
                                               [&](int t) { heard.push_back(std::to_string(t)); }));
    Messenger::AddListener<std::string>("Damage", Messenger::Callback<std::string>::FromCallable(
                                                      [&](std::string info) { heard.push_back(info); }));

    CarSceneMessages::SendMessageToCSteal("MSG_L2C_STEALSTATES_TRUE");
    CarSceneMessages::SendMessageToCar("DoOperatorEnd");
    CarSceneMessages::SendMessageToCar("SetType", 4);
    // The string is passed on whole; the colon in it is not a separator at this level.
    CarSceneMessages::SendDataToCar("Damage", "door:2");
    // A message without a listener is allowed: it must neither throw nor add an entry to heard.
    CarSceneMessages::SendMessageToCar("NobodyListens");

    // Each broadcast has reached its listener by the time the sending call returns, so the entries
    // are complete and in sending order without running a frame.
    EXPECT_THAT(heard, ElementsAre("steal", "end", "4", "door:2"));
}

}  // namespace
