// The platform bridges and the launch funnel driven from Lua: Java arguments by Lua type, a null
// Java result as nil, dialog callbacks from Lua functions, a funnel step, the store link.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SdkTestFixture.h"
#include "kestrel/engine/EngineTypes.h"
#include "kestrel/engine/object/GameObject.h"
#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/online/NativeCallbackManager.h"
#include "kestrel/online/NetworkManager.h"
#include "kestrel/online/OnlineTypes.h"
#include "kestrel/script/LuaEnv.h"
#include "kestrel/script/LuaException.h"
#include "kestrel/script/LuaTypeRegistrar.h"

using Platform::JavaType;
using Platform::JavaValue;
using ::testing::ElementsAre;

namespace
{

// Lua chunks call the platform bridges, the dialog callbacks and the launch funnel, while fakes of
// the Java side and of the SDKs record what arrives. SetUp registers the same bindings as a game
// would use, and objects made in C++ are handed to Lua with SetGlobal. Results come back through
// Eval or through the recorded calls, events and opened addresses. Errors raised by the C++ side
// reach the test as LuaException when a chunk fails.
class SdkLuaBindingsTest : public SdkTest::SdkFixture
{
protected:
    void SetUp() override
    {
        SdkFixture::SetUp();
        // The registrar is a local that goes away at the end of SetUp; the registrations
        // themselves stay in env, which the tests use afterwards.
        Script::LuaTypeRegistrar lua(env);
        Engine::RegisterEngineTypes(lua);
        Networks::RegisterOnlineTypes(lua);
    }

    template <class T>
    T Eval(const std::string& expression)
    {
        // The chunk may return several values, but only the first is converted to T.
        return env.DoString("return " + expression).at(0).As<T>();
    }

    Script::LuaEnv env;
};

TEST_F(SdkLuaBindingsTest, JavaArgumentsTakeTheirTypeFromTheLuaValue)
{
    // JavaArgs picks the Java type from the value: 3 fits in 32 bits and becomes an int, while
    // 5000000000 exceeds 2147483647 and becomes a long.
    const auto args = Networks::OnlineLuaBindings::JavaArgs(
        env.DoString("return { 3, 5000000000, 'text', true }").at(0).As<Script::LuaTable>());
    EXPECT_EQ(args, (std::vector<JavaValue>{int32_t{3}, int64_t{5'000'000'000}, std::string("text"), true}));
    // A fractional number and a nested table have no Java argument type here, so the conversion
    // throws instead of rounding or skipping the entry.
    for (const char* bad : {"{ 1.5 }", "{ {} }"})
    {
        SCOPED_TRACE(bad);
        const auto table = env.DoString(std::string("return ") + bad).at(0).As<Script::LuaTable>();
        EXPECT_THROW(Networks::OnlineLuaBindings::JavaArgs(table), VEX::Kestrel::Core::Exception);
    }
}

TEST_F(SdkLuaBindingsTest, LuaReachesOnlyTheHelperClassesListedMethods)
{
    std::vector<JavaValue> seen;
    // The handler returns an empty JavaValue, which plays a Java null and must show up in Lua as
    // nil.
    Platform::JavaBridge::InstallStatic(kHelper, "getDeviceInfo", JavaType::String,
                                        [&seen](const std::vector<JavaValue>& args)
                                        {
                                            seen = args;
                                            return JavaValue();
                                        });
    Platform::JavaBridge::InstallStatic(kHelper, "checkApkExist", JavaType::Boolean,
                                        [](const auto&) { return JavaValue(true); });
    // The first call names the class through kHelper and the second spells it with dots; both
    // reach the handlers installed under kHelper.
    env.DoString(
        "sdk = CS.SdkManager.Instance()\n"
        "info = sdk:CallAndroidStaticString('" +
        std::string(kHelper) +
        "', 'getDeviceInfo', { 3 })\n"
        "exists = sdk:CallAndroidStaticBool('com.tarnwick.velbrook.QmSDKCommon', 'checkApkExist', "
        "{ 'QQ' })");
    // Lua's integer is widened to the listed long.
    EXPECT_EQ(seen, std::vector<JavaValue>{int64_t{3}});
    EXPECT_TRUE(Eval<bool>("info == nil"));
    EXPECT_TRUE(Eval<bool>("exists"));

    const std::string helper = "'" + std::string(kHelper) + "'";
    // The two successful calls above were recorded as well. Clearing them lets the later check for
    // an empty list speak for the refused calls alone.
    Platform::JavaBridge::ClearCalls();
    // Every row breaks the match in one respect, and the list compares class, method, result type,
    // argument count and argument types together. A new listed method needs all of these to agree
    // before Lua can call it.
    for (const std::string& call : std::vector<std::string>{
             "sdk:CallAndroidStaticVoid('a/B', 'm', {})",                          // another class
             "sdk:CallAndroidStaticVoid(" + helper + ", 'secret', {})",            // an unlisted method
             "sdk:CallAndroidStaticInt(" + helper + ", 'appQuit', {})",            // the wrong result type
             "sdk:CallAndroidStaticString(" + helper + ", 'getDeviceInfo', {})",   // missing argument
             "sdk:CallAndroidStaticBool(" + helper + ", 'checkApkExist', { 1 })",  // wrong argument type
             "sdk:CallAndroidVoid(" + helper + ", 'get', 'appQuit', {})",  // no instance method is listed
             "sdk:CallAndroidString(" + helper + ", 'get', 'jniGetUUID', {})",
         })
    {
        SCOPED_TRACE(call);
        try
        {
            env.DoString(call);
            FAIL() << "no error";
        }
        catch (const Script::LuaException& e)
        {
            EXPECT_THAT(e.what(), ::testing::HasSubstr("listed methods of the Android helper class"));
        }
    }
    // The refusal comes before the bridge is entered, so not even a failed call is recorded.
    EXPECT_TRUE(Platform::JavaBridge::Calls().empty());
    // A listed call still raises the bridge's own error in Lua.
    EXPECT_THROW(env.DoString("sdk:CallAndroidStaticVoid(" + helper + ", 'appQuit', {})"),
                 Script::LuaException);
}

TEST_F(SdkLuaBindingsTest, DialogCallbacksFromLuaRunOnce)
{
    NativeCallbackManager* manager =
        Engine::GameObject::Create("Native")->AddComponent<NativeCallbackManager>();
    env.SetGlobal("native", manager);
    // The dialog reports its button as text, hence tostring(id). Handling the report runs the Lua
    // function and removes its registration.
    env.DoString(
        "hits = 0\n"
        "id = native:AddCallback(function() hits = hits + 1 end)\n"
        "native:OnNativeDialogClose(tostring(id))");
    EXPECT_EQ(Eval<int>("hits"), 1);
    // The id was used up by the dialog report, so invoking it again is an error in Lua and not a
    // silent second run.
    EXPECT_THROW(env.DoString("native:InvokeCallback(id)"), Script::LuaException);
    // AddCallback and NextCallbackId draw on the same counter, so the next number after id is id +
    // 1.
    EXPECT_EQ(Eval<int>("CS.NativeCallbackManager.NextCallbackId() - id"), 1);
}

TEST_F(SdkLuaBindingsTest, LuaOpensAPairedNativeDialog)
{
    // With a null handler the call succeeds and is recorded, which is enough to inspect the
    // arguments.
    Platform::JavaBridge::InstallStatic("NativeDialog", "open", JavaType::Void, nullptr);
    NativeCallbackManager* manager =
        Engine::GameObject::Create("Native")->AddComponent<NativeCallbackManager>();
    env.SetGlobal("native", manager);
    // AddCallbackPair returns the id of the first function, and the second has the id after it.
    // Closing with ok + 1 therefore runs the cancel function.
    env.DoString(
        "picked = ''\n"
        "ok = native:AddCallbackPair(function() picked = 'ok' end, function() picked = 'cancel' end)\n"
        "CS.NativeDialog.Open(2, 'Title', nil, 'OK', 'Cancel', ok, ok + 1)\n"
        "native:OnNativeDialogClose(tostring(ok + 1))");
    EXPECT_EQ(Eval<std::string>("picked"), "cancel");
    const auto calls = Platform::JavaBridge::Calls();
    ASSERT_EQ(calls.size(), 1u);
    // Index 2 is the content, after the mode and the title. Lua passed nil for it, and Java
    // receives an empty string in place of a null.
    EXPECT_EQ(calls[0].args[2], JavaValue(std::string()));
    EXPECT_THROW(env.DoString("CS.NativeDialog.Open(5, '', '', '', '', -1, -1)"), Script::LuaException);
}

TEST_F(SdkLuaBindingsTest, LuaReportsAFunnelStepAndOpensTheStore)
{
    auto* network = Engine::GameObject::Create("App")->AddComponent<KTOV_Lumen::Slot::NetworkManager>();
    env.SetGlobal("network", network);
    env.DoString(
        "network:StartDownLoadInfo()\n"
        "network:AddDownLoadInfo('a', 10)\n"
        "network:SendTgaLoginLogData(2, true, '')\n"
        "CS.NativeAppMarket.OpenAppStore()");
    const auto events = Platform::AnalyticsSdk::Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].name, "gameload");
    // One AddDownLoadInfo call after StartDownLoadInfo gives a count of 1 in the event's JSON.
    EXPECT_NE(events[0].propertiesJson.find("\"download_num\":1"), std::string::npos);
    // This test sets no bundle identifier, so the link ends right after "id=".
    EXPECT_THAT(Engine::Application::openedURLs(), ElementsAre("market://details?id="));
    // The list of opened addresses is static and outlives the test, so it is emptied for whichever
    // test runs next.
    Engine::Application::ClearOpenedURLs();
}

TEST_F(SdkLuaBindingsTest, TheAdvertisingIdReadsNilUntilTheSdkAnswers)
{
    // The id has to be read as nil, not as an empty string, while there is no answer; Lua code can
    // then tell the two apart with a plain nil test.
    EXPECT_TRUE(Eval<bool>("CS.AdjustSdk.Instance():GetGoogleAdid() == nil"));
    Platform::AttributionSdk::SetDeviceIds("", "", "", "gaid-2");
    // SetDeviceIds gives the fake SDK its answer, and the check call comes before the getter is
    // expected to return it.
    env.DoString("CS.AdjustSdk.Instance():CheckGetGoogleAdid()");
    EXPECT_EQ(Eval<std::string>("CS.AdjustSdk.Instance():GetGoogleAdid()"), "gaid-2");
}

}  // namespace
