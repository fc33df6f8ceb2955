// The engine's one reset reaches every platform stand-in: listeners, installed Java members and
// calls, analytics and attribution records are as on a fresh device afterwards.
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include "kestrel/engine/object/GlobalState.h"
#include "kestrel/platform/AdMediationSdk.h"
#include "kestrel/platform/AnalyticsSdk.h"
#include "kestrel/platform/AppleSignInPlugin.h"
#include "kestrel/platform/AttributionSdk.h"
#include "kestrel/platform/DeviceNotifications.h"
#include "kestrel/platform/Haptics.h"
#include "kestrel/platform/JavaBridge.h"
#include "kestrel/platform/Messenger.h"
#include "kestrel/platform/SecureCredentialStorage.h"
#include "kestrel/platform/SocialLoginSdk.h"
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
    // Calling the installed method once puts an entry in the call log, so the later check for an
    // empty log has something to prove.
    JavaBridge::CallStaticVoid("com/example/Helper", "ping", {});
    Platform::AnalyticsSdk::Start();
    Platform::AnalyticsSdk::Track("launch", rapidjson::Value(rapidjson::kObjectType));
    Platform::AttributionSdk::AddSessionCallbackParameter("channel", "test");
    Platform::AttributionSdk::TrackAdRevenue({});
    Platform::AdMediationSdk::AddListeners({});
    Platform::AdMediationSdk::SetMuted(true);
    Platform::SocialLoginSdk::SetCurrentAccessToken(Platform::SocialLoginSdk::AccessToken{"u", "t"});
    // Set to false because the state after a reset is true; setting true here would let the check
    // pass without any reset.
    Platform::AppleSignInPlugin::SetSupported(false);
    Platform::SecureCredentialStorage::Set("key", "value");
    Platform::DeviceNotifications::SendNotification({}, "channel");
    // Pins the clock to 42. The check afterwards only asks for a different value, as it does not
    // depend on what the clock shows once the fixed time is gone.
    Platform::DeviceNotifications::SetClock(42);
    Platform::Haptics::iOSInitializeHaptics();
    Platform::Haptics::Haptic(Platform::HapticTypes::LightImpact);
    // Ends the fixture's player before the global state beneath it is reset.
    EndPlayer();

    Engine::GlobalState::Reset();

    EXPECT_FALSE(Platform::Messenger::HasListeners("DoOperatorEnd"));
    EXPECT_TRUE(JavaBridge::Calls().empty());
    // Comes after the check of the call log, because this call goes through the bridge as well and
    // could add an entry of its own.
    EXPECT_THROW(JavaBridge::CallStaticVoid("com/example/Helper", "ping", {}), Platform::JavaException);
    EXPECT_FALSE(Platform::AnalyticsSdk::IsStarted());
    EXPECT_TRUE(Platform::AnalyticsSdk::Events().empty());
    EXPECT_TRUE(Platform::AttributionSdk::SessionCallbackParameters().empty());
    EXPECT_TRUE(Platform::AttributionSdk::TrackedAdRevenues().empty());
    EXPECT_EQ(Platform::AdMediationSdk::ListenerCount(), 0u);
    EXPECT_TRUE(Platform::AdMediationSdk::Calls().empty());
    EXPECT_FALSE(Platform::SocialLoginSdk::IsLoggedIn());
    EXPECT_TRUE(Platform::AppleSignInPlugin::IsCurrentPlatformSupported());
    // The stored value must be gone, so the lookup has to come back empty rather than with the old
    // text.
    EXPECT_FALSE(Platform::SecureCredentialStorage::Get("key"));
    EXPECT_TRUE(Platform::DeviceNotifications::Scheduled().empty());
    EXPECT_NE(Platform::DeviceNotifications::Now(), 42);
    EXPECT_FALSE(Platform::Haptics::iOSHapticsInitialized());
    EXPECT_TRUE(Platform::Haptics::Calls().empty());
}

}  // namespace
