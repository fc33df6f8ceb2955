// The engine's one reset reaches every platform stand-in: listeners, installed Java members and
// calls, analytics and attribution records are as on a fresh device afterwards.
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include "engine/object/GlobalState.h"
#include "platform/AnalyticsSdk.h"
#include "platform/AttributionSdk.h"
#include "platform/JavaBridge.h"
#include "platform/Messenger.h"
#include "support/EngineTest.h"

namespace
{

class StandInResetTest : public EngineTesting::EngineTest
{
};

TEST_F(StandInResetTest, EveryPlatformStandInStartsOverAtTheEngineReset)
{
    using Platform::JavaBridge;
    using Platform::JavaType;
    using Platform::JavaValue;
    Platform::Messenger::AddListener("DoOperatorEnd", Platform::Messenger::Callback<>::FromCallable([] {}));
    JavaBridge::InstallStatic("com/example/Helper", "ping", JavaType::Void,
                              [](const std::vector<JavaValue>&) { return JavaValue(); });
    JavaBridge::CallStaticVoid("com/example/Helper", "ping", {});
    Platform::AnalyticsSdk::Start();
    Platform::AnalyticsSdk::Track("launch", rapidjson::Value(rapidjson::kObjectType));
    Platform::AttributionSdk::AddSessionCallbackParameter("channel", "test");
    EndPlayer();

    Engine::GlobalState::Reset();

    EXPECT_FALSE(Platform::Messenger::HasListeners("DoOperatorEnd"));
    EXPECT_TRUE(JavaBridge::Calls().empty());
    EXPECT_THROW(JavaBridge::CallStaticVoid("com/example/Helper", "ping", {}), Platform::JavaException);
    EXPECT_FALSE(Platform::AnalyticsSdk::IsStarted());
    EXPECT_TRUE(Platform::AnalyticsSdk::Events().empty());
    EXPECT_TRUE(Platform::AttributionSdk::SessionCallbackParameters().empty());
}

}  // namespace
