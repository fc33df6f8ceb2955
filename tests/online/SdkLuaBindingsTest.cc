// The platform bridges and the launch funnel driven from Lua: Java arguments by Lua type, a null
// Java result as nil, dialog callbacks from Lua functions, a funnel step, the store link.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SdkTestFixture.h"
#include "engine/EngineTypes.h"
#include "engine/object/GameObject.h"
#include "online/NativeCallbackManager.h"
#include "online/NetworkManager.h"
#include "online/OnlineTypes.h"
#include "script/LuaEnv.h"
#include "script/LuaException.h"
#include "script/LuaTypeRegistrar.h"

using Platform::JavaType;
using Platform::JavaValue;
using ::testing::ElementsAre;

namespace
{

class SdkLuaBindingsTest : public SdkTest::SdkFixture
{
protected:
    void SetUp() override
    {
        SdkFixture::SetUp();
        Script::LuaTypeRegistrar lua(env);
        Engine::RegisterEngineTypes(lua);
        Networks::RegisterOnlineTypes(lua);
    }

    template <class T>
    T Eval(const std::string& expression)
    {
        return env.DoString("return " + expression).at(0).As<T>();
    }

    Script::LuaEnv env;
};

TEST_F(SdkLuaBindingsTest, JavaArgumentsTakeTheirTypeFromTheLuaValue)
{
    std::vector<JavaValue> seen;
    Platform::JavaBridge::InstallStatic(kHelper, "probe", JavaType::String,
                                        [&seen](const std::vector<JavaValue>& args)
                                        {
                                            seen = args;
                                            return JavaValue();
                                        });
    env.DoString(
        "sdk = CS.SdkManager.Instance()\n"
        "result = sdk:CallAndroidStaticString('" +
        std::string(kHelper) + "', 'probe', { 3, 5000000000, 'text', true })");
    EXPECT_EQ(seen, (std::vector<JavaValue>{int32_t{3}, int64_t{5'000'000'000}, std::string("text"), true}));
    EXPECT_TRUE(Eval<bool>("result == nil"));
    EXPECT_THROW(env.DoString("sdk:CallAndroidStaticVoid('a/B', 'm', { 1.5 })"), Script::LuaException);
    EXPECT_THROW(env.DoString("sdk:CallAndroidStaticVoid('a/B', 'm', { {} })"), Script::LuaException);
    // The bridge's own error reaches Lua as an error too.
    EXPECT_THROW(env.DoString("sdk:CallAndroidStaticVoid('a/B', 'm', {})"), Script::LuaException);
}

TEST_F(SdkLuaBindingsTest, DialogCallbacksFromLuaRunOnce)
{
    NativeCallbackManager* manager =
        Engine::GameObject::Create("Native")->AddComponent<NativeCallbackManager>();
    env.SetGlobal("native", manager);
    env.DoString(
        "hits = 0\n"
        "id = native:AddCallback(function() hits = hits + 1 end)\n"
        "native:OnNativeDialogClose(tostring(id))");
    EXPECT_EQ(Eval<int>("hits"), 1);
    EXPECT_THROW(env.DoString("native:InvokeCallback(id)"), Script::LuaException);
    EXPECT_EQ(Eval<int>("CS.NativeCallbackManager.NextCallbackId() - id"), 1);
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
    EXPECT_NE(events[0].propertiesJson.find("\"download_num\":1"), std::string::npos);
    EXPECT_THAT(Engine::Application::openedURLs(), ElementsAre("market://details?id="));
    Engine::Application::ClearOpenedURLs();
}

TEST_F(SdkLuaBindingsTest, TheAdvertisingIdReadsNilUntilTheSdkAnswers)
{
    EXPECT_TRUE(Eval<bool>("CS.AdjustSdk.Instance():GetGoogleAdid() == nil"));
    Platform::AttributionSdk::SetDeviceIds("", "", "", "gaid-2");
    env.DoString("CS.AdjustSdk.Instance():CheckGetGoogleAdid()");
    EXPECT_EQ(Eval<std::string>("CS.AdjustSdk.Instance():GetGoogleAdid()"), "gaid-2");
}

}  // namespace
