// SdkManager: Android messages reaching Lua globals (the cache, the game's start, the missing
// global, bad messages, failing functions) and the Java bridge calls.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SdkTestFixture.h"
#include "kestrel/engine/object/GameObject.h"
#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/online/SdkManager.h"
#include "kestrel/script/LuaEnv.h"
#include "kestrel/shell/LuaManager.h"

using Platform::JavaType;
using Platform::JavaValue;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

namespace
{

// JSON messages go into AndroidGlobalCallBack, which takes funcName and params and calls the Lua
// global of that name. The Lua handlers append to a table named calls, which Calls joins into one
// string for comparison, and Errors shows what was logged instead. Dispatch needs two steps first:
// InitManual on the component and StartGame on the host. A function that ran without error is
// cached until a second InitManual or a change of VM. The last two tests leave Lua aside and check
// typed calls through the Java bridge against fake handlers.
class SdkManagerTest : public SdkTest::SdkFixture
{
protected:
    // SetUp stops short of StartGame, because several tests look at what happens before the game
    // runs. The stub GameMain must be in the preload table before any of them starts it.
    void SetUp() override
    {
        SdkFixture::SetUp();
        host = LuaManager::Instance();
        // GameMain from the preload table, so the game starts without a deployment.
        Run("package.preload['GameMain'] = function() GameMain = { Start = function() end } return GameMain "
            "end\n"
            "calls = {}\n"
            "function OnPay(p) calls[#calls + 1] = 'pay:' .. p end\n");
        sdk = SdkManager::Instance();
        // Without this call the component dispatches nothing, as the test with a fresh component
        // shows.
        sdk->InitManual();
    }

    // luaEnv is read from the host on every call, so after InitLuaEnv the same helper works on the
    // new VM.
    void Run(const std::string& text) { host->luaEnv->DoString(text); }
    // The entries are joined with commas in the order they ran, and an empty table gives "". It
    // needs a live VM, so it cannot be used between Dispose and InitLuaEnv.
    std::string Calls()
    {
        return host->luaEnv->DoString("return table.concat(calls, ',')").at(0).As<std::string>();
    }

    // The texts are pasted in without JSON escaping, so they must not contain quotes or
    // backslashes; a test that needs those writes its message by hand. The additional "extra"
    // field shows that unknown fields do not hinder dispatch.
    static std::string Message(const std::string& funcName, const std::string& params)
    {
        return R"({"funcName":")" + funcName + R"(","params":")" + params + R"(","extra":1})";
    }

    std::vector<std::string> Errors() { return Messages(Engine::LogType::Error); }

    // Both are borrowed pointers to the shared instances fetched in SetUp; the fixture does not
    // delete them.
    LuaManager* host = nullptr;
    SdkManager* sdk = nullptr;
};

TEST_F(SdkManagerTest, InitManualWritesItsLineToTheEngineLog)
{
    EXPECT_THAT(Messages(Engine::LogType::Log), ElementsAre("SdkManager InitManual ..."));
}

TEST_F(SdkManagerTest, BeforeTheGameStartsAnUncachedNameIsDroppedSilently)
{
    // OnPay already exists as a Lua global, yet it is not looked up before the start. Both the
    // known and the missing name are dropped without an error line.
    sdk->AndroidGlobalCallBack(Message("OnPay", "1"));
    sdk->AndroidGlobalCallBack(Message("Missing", "1"));
    EXPECT_EQ(Calls(), "");
    EXPECT_TRUE(Errors().empty());

    host->StartGame();
    sdk->AndroidGlobalCallBack(Message("OnPay", "2"));
    // Only the second payment appears: the message from before the start was dropped, not queued
    // for later.
    EXPECT_EQ(Calls(), "pay:2");
}

// The first successful dispatch stores the function itself, so later changes to the global of that
// name go unnoticed while the cache holds.
TEST_F(SdkManagerTest, AfterTheStartTheFunctionIsCachedAndLaterMessagesNeedNoLookup)
{
    host->StartGame();
    sdk->AndroidGlobalCallBack(Message("OnPay", "1"));
    // Gone from Lua's globals, yet the cached function still answers.
    Run("OnPay = nil");
    sdk->AndroidGlobalCallBack(Message("OnPay", "2"));
    EXPECT_EQ(Calls(), "pay:1,pay:2");
    EXPECT_TRUE(Errors().empty());
}

TEST_F(SdkManagerTest, AMissingGlobalLogsTheExactLineEachTimeAndIsNotCached)
{
    host->StartGame();
    sdk->AndroidGlobalCallBack(Message("OnLater", "a"));
    sdk->AndroidGlobalCallBack(Message("OnLater", "b"));
    // Two messages give two identical lines, which shows that the failed lookup is repeated and
    // the miss is not remembered.
    EXPECT_THAT(Errors(),
                ElementsAre("--------AndroidGlobalCallBack luaFunc == null globalFunc Name = OnLater",
                            "--------AndroidGlobalCallBack luaFunc == null globalFunc Name = OnLater"));
    Run("function OnLater(p) calls[#calls + 1] = 'later:' .. p end");
    sdk->AndroidGlobalCallBack(Message("OnLater", "c"));
    // Once the global exists the next message finds it. The earlier "a" and "b" are not replayed.
    EXPECT_EQ(Calls(), "later:c");
}

TEST_F(SdkManagerTest, ParamsReachLuaUnchanged)
{
    host->StartGame();
    sdk->AndroidGlobalCallBack(R"({"params":"{\"a\":[1,2]} \u00e9","funcName":"OnPay"})");
    EXPECT_EQ(Calls(), "pay:{\"a\":[1,2]} \xC3\xA9");
}

TEST_F(SdkManagerTest, BadMessagesAreLoggedWithoutTheirTextAndDispatchNothing)
{
    host->StartGame();
    // In turn: no JSON at all, an array instead of an object, params missing, funcName missing,
    // params as a number, funcName as null, and a text one byte over the size limit. Both fields
    // must be present and must be strings.
    const std::vector<std::string> texts{"not json",
                                         "[]",
                                         R"({"funcName":"OnPay"})",
                                         R"({"params":"1"})",
                                         R"({"funcName":"OnPay","params":1})",
                                         R"({"funcName":null,"params":"secret-udid"})",
                                         std::string(SdkManager::kMaxMessageBytes + 1, ' ')};
    for (const std::string& text : texts)
    {
        // The trace is cut to 40 characters so that a failure on the oversized text does not print
        // all of it.
        SCOPED_TRACE(text.substr(0, 40));
        EXPECT_NO_THROW(sdk->AndroidGlobalCallBack(text));
    }
    const auto errors = Errors();
    // Exactly one line per bad message. The log may carry the reason but not the content, since
    // params can hold a player's device id.
    ASSERT_EQ(errors.size(), texts.size());
    for (const std::string& error : errors)
    {
        EXPECT_THAT(error, HasSubstr("AndroidGlobalCallBack dropped a message"));
        EXPECT_THAT(error, Not(HasSubstr("secret-udid")));
    }
    EXPECT_EQ(Calls(), "");
}

TEST_F(SdkManagerTest, ACachedFunctionOfAClosedOrReplacedVmIsNeverCalled)
{
    host->StartGame();
    sdk->AndroidGlobalCallBack(Message("OnPay", "1"));
    // This is checked now because the next step closes the VM that holds the calls table.
    ASSERT_EQ(Calls(), "pay:1");

    // Closed: the message finds no VM and is dropped without touching the old reference.
    host->Dispose();
    EXPECT_NO_THROW(sdk->AndroidGlobalCallBack(Message("OnPay", "2")));
    EXPECT_TRUE(Errors().empty());

    // Replaced: before the new game starts the name is not served from the old VM.
    host->InitLuaEnv();
    // The new VM starts without the old globals, so the stub game, the calls table and the handler
    // are all defined again. The "new:" prefix tells its handler from the old one.
    Run("package.preload['GameMain'] = function() GameMain = { Start = function() end } return GameMain end\n"
        "calls = {}\n"
        "function OnPay(p) calls[#calls + 1] = 'new:' .. p end\n");
    sdk->AndroidGlobalCallBack(Message("OnPay", "3"));
    // The name was cached before, but the cached function belongs to the old VM. With the new game
    // not yet started there is no lookup either, so message 3 is dropped.
    EXPECT_EQ(Calls(), "");
    host->StartGame();
    sdk->AndroidGlobalCallBack(Message("OnPay", "4"));
    EXPECT_EQ(Calls(), "new:4");
    EXPECT_TRUE(Errors().empty());
}

TEST_F(SdkManagerTest, BeforeInitManualNothingIsDispatched)
{
    host->StartGame();
    // The game is running and OnPay exists, so the only thing this second component lacks is its
    // own InitManual call.
    SdkManager* fresh = Engine::GameObject::Create("Other")->AddComponent<SdkManager>();
    fresh->AndroidGlobalCallBack(Message("OnPay", "1"));
    EXPECT_EQ(Calls(), "");
    EXPECT_TRUE(Errors().empty());
}

TEST_F(SdkManagerTest, AFailingFunctionIsLoggedAndFetchedAgainNextTime)
{
    host->StartGame();
    // The function fails while the fails flag is set, and the parameter is part of its error text
    // so that the log line can be matched to the message.
    Run("fails = true\n"
        "function OnFlaky(p) if fails then error('flaky ' .. p) end calls[#calls + 1] = 'ok:' .. p end");
    // The Lua error ends at this entry point: it is logged and does not pass on to the caller.
    EXPECT_NO_THROW(sdk->AndroidGlobalCallBack(Message("OnFlaky", "1")));
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_THAT(Errors()[0], HasSubstr("flaky 1"));
    // Not cached: replacing the global reaches the new function.
    Run("function OnFlaky(p) calls[#calls + 1] = 'new:' .. p end");
    sdk->AndroidGlobalCallBack(Message("OnFlaky", "2"));
    EXPECT_EQ(Calls(), "new:2");
}

TEST_F(SdkManagerTest, ALookupThatRaisesOrFindsNoFunctionIsLoggedNotThrown)
{
    host->StartGame();
    // The __index handler runs only for keys missing from _G. NotAFunction is present as a table,
    // so its lookup succeeds with the wrong type, while Undeclared raises inside the lookup
    // itself.
    Run("NotAFunction = {}\n"
        "setmetatable(_G, { __index = function(_, k) error('strict: ' .. k) end })");
    EXPECT_NO_THROW(sdk->AndroidGlobalCallBack(Message("NotAFunction", "1")));
    EXPECT_NO_THROW(sdk->AndroidGlobalCallBack(Message("Undeclared", "1")));
    const auto errors = Errors();
    // One line for each message, in order, so the second one carries the text raised by the strict
    // handler.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_THAT(errors[1], HasSubstr("strict: Undeclared"));
}

TEST_F(SdkManagerTest, ASecondInitManualEmptiesTheCache)
{
    host->StartGame();
    sdk->AndroidGlobalCallBack(Message("OnPay", "1"));
    // The old function is still cached at this point. Without the InitManual that follows, message
    // 2 would run it and give "pay:2".
    Run("function OnPay(p) calls[#calls + 1] = 'second:' .. p end");
    sdk->InitManual();
    sdk->AndroidGlobalCallBack(Message("OnPay", "2"));
    EXPECT_EQ(Calls(), "pay:1,second:2");
}

TEST_F(SdkManagerTest, StaticCallsOfEveryResultTypeGoThroughTheBridgeAndRaiseItsErrors)
{
    Platform::JavaBridge::InstallStatic(kHelper, "jniGetUUID", JavaType::String,
                                        [](const auto&) { return JavaValue(std::string("uuid-1")); });
    // An empty JavaValue stands for a Java null, which a string call reports as nullopt and not as
    // an empty string.
    Platform::JavaBridge::InstallStatic(kHelper, "getNotificationContent", JavaType::String,
                                        [](const auto&) { return JavaValue(); });
    Platform::JavaBridge::InstallStatic(kHelper, "getIsEmulator", JavaType::Boolean,
                                        [](const auto&) { return JavaValue(true); });
    // The handler returns its argument count, so two arguments in the call below must give 2. It
    // is installed as "a/B" and called as "a.B", which shows that both spellings name the same
    // class.
    Platform::JavaBridge::InstallStatic("a/B", "count", JavaType::Int,
                                        [](const std::vector<JavaValue>& args)
                                        { return JavaValue(static_cast<int32_t>(args.size())); });
    int quits = 0;
    Platform::JavaBridge::InstallStatic(kHelper, "appQuit", JavaType::Void,
                                        [&quits](const auto&)
                                        {
                                            ++quits;
                                            return JavaValue();
                                        });

    EXPECT_EQ(sdk->CallAndroidStaticString(kHelper, "jniGetUUID", {}), "uuid-1");
    EXPECT_EQ(sdk->CallAndroidStaticString(kHelper, "getNotificationContent", {}), std::nullopt);
    EXPECT_TRUE(sdk->CallAndroidStaticBool(kHelper, "getIsEmulator", {}));
    EXPECT_EQ(sdk->CallAndroidStaticInt("a.B", "count", {int32_t{1}, std::string("x")}), 2);
    sdk->CallAndroidStaticVoid(kHelper, "appQuit", {});
    EXPECT_EQ(quits, 1);
    // No handler is installed for this method, so the bridge raises. The next line fails for
    // another reason: the method exists but is declared Boolean and is asked for as an int.
    EXPECT_THROW(sdk->CallAndroidStaticString(kHelper, "getNotificationTitle", {}), Platform::JavaException);
    EXPECT_THROW(sdk->CallAndroidStaticInt(kHelper, "getIsEmulator", {}), Platform::JavaException);

    // The handlers stay installed, but the bridge refuses calls on a platform other than Android.
    // The unchanged count proves that the handler did not run.
    RunOn("Unknown");
    EXPECT_THROW(sdk->CallAndroidStaticVoid(kHelper, "appQuit", {}), Platform::JavaException);
    EXPECT_EQ(quits, 1);
}

TEST_F(SdkManagerTest, InstanceCallsReachTheObjectThatTheStaticGetterReturns)
{
    // The getter's lambda holds a copy of this shared pointer, so every "current" call returns the
    // same object with the methods installed here.
    auto player = std::make_shared<Platform::JavaObject>("a/Player");
    std::vector<JavaValue> seen;
    player->InstallMethod("level", JavaType::Int, [](const auto&) { return JavaValue(int32_t{7}); });
    player->InstallMethod("name", JavaType::String, [](const auto&) { return JavaValue(); });
    player->InstallMethod("ready", JavaType::Boolean, [](const auto&) { return JavaValue(false); });
    player->InstallMethod("save", JavaType::Void,
                          [&seen](const std::vector<JavaValue>& args)
                          {
                              seen = args;
                              return JavaValue();
                          });
    Platform::JavaBridge::InstallStatic("a/Game", "current", JavaType::Object,
                                        [player](const auto&) { return JavaValue(player); });
    Platform::JavaBridge::InstallStatic("a/Game", "none", JavaType::Object,
                                        [](const auto&) { return JavaValue(); });

    // The names are the class, its static getter and then the method on the returned object. The
    // arguments go to the method.
    EXPECT_EQ(sdk->CallAndroidInt("a/Game", "current", "level", {}), 7);
    EXPECT_EQ(sdk->CallAndroidString("a/Game", "current", "name", {}), std::nullopt);
    EXPECT_FALSE(sdk->CallAndroidBool("a/Game", "current", "ready", {}));
    sdk->CallAndroidVoid("a/Game", "current", "save", {int64_t{5}});
    EXPECT_EQ(seen, std::vector<JavaValue>{int64_t{5}});

    const auto calls = Platform::JavaBridge::Calls();
    // Each of the four instance calls is recorded twice, once for the getter and once for the
    // method. Entries 6 and 7 are therefore the pair made by "save".
    ASSERT_EQ(calls.size(), 8u);
    EXPECT_EQ(calls[6].methodName, "current");
    // The long 5 was passed to save and must not reach the getter, which is called with no
    // arguments.
    EXPECT_TRUE(calls[6].args.empty());
    EXPECT_EQ(calls[7].kind, Platform::JavaBridge::CallKind::Method);

    // A getter that returns null raises the bridge error too, as does a method the object does not
    // have.
    EXPECT_THROW(sdk->CallAndroidVoid("a/Game", "none", "save", {}), Platform::JavaException);
    EXPECT_THROW(sdk->CallAndroidVoid("a/Game", "current", "missing", {}), Platform::JavaException);
}

}  // namespace
