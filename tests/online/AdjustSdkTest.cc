// AdjustSdk: the start's session parameters on and off Android, its configuration, the id log
// line without identifiers, the advertising id; the device ids; events with callback and partner
// parameters and revenue; the app token's form.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "SdkTestFixture.h"
#include "kestrel/engine/EngineTypes.h"
#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/online/AdjustSdk.h"
#include "kestrel/online/OnlineTypes.h"
#include "kestrel/script/LuaEnv.h"
#include "kestrel/script/LuaTypeRegistrar.h"

using Platform::AnalyticsSdk;
using Platform::AttributionSdk;
using Platform::JavaType;
using Platform::JavaValue;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

namespace
{

using Params = std::vector<std::pair<std::string, std::string>>;

// Runs AdjustSdk from its entry points and checks what AttributionSdk, the Java bridge and the log
// then hold. SetUp puts known device ids, an app token and a Facebook app id in place, so each
// test starts from values it can name. A test picks the platform first, then starts the SDK or
// sends events through the shared instance, and last reads the recorded configuration, session
// parameters or events. Android is the platform unless a test calls RunOn, and there the start
// also needs the helper class's jniGetUUID.
class AdjustSdkTest : public SdkTest::SdkFixture
{
protected:
    void SetUp() override
    {
        SdkFixture::SetUp();
        Engine::SystemInfo::SetDeviceUniqueIdentifier("device-9");
        // The four ids differ in text but all have six characters, so a mixed-up id shows in the
        // value checks while the log lines all read "6 characters".
        AttributionSdk::SetDeviceIds("adid-1", "idfa-1", "idfv-1", "gaid-1");
        // Twelve lower-case letters and digits, the form SetAppToken accepts; any other text would
        // throw here and fail every test of the fixture.
        AdjustSdk::SetAppToken("abc123def456");
        AdjustSdk::SetFacebookAppId("1234567890");
    }

    void TearDown() override
    {
        // The Facebook app id is static and would outlive the test. The app token needs no such
        // reset here, because SetUp sets it again.
        AdjustSdk::SetFacebookAppId("");
        SdkFixture::TearDown();
    }

    // Keeps the plain log lines only, so a warning or an error does not disturb the exact
    // comparisons below.
    std::vector<std::string> Infos() { return Messages(Engine::LogType::Log); }
};

TEST_F(AdjustSdkTest, OffAndroidTheAccountIsTheDeviceUniqueIdentifier)
{
    // The platform must be chosen before the start, which takes the account id from a different
    // source on each.
    RunOn("Unknown");
    AdjustSdk::Instance()->InitAdjustSDK();
    // The distinct id is not set by the fixture, so it is read back and used as the expected
    // value.
    const std::string distinct = AnalyticsSdk::GetDistinctId();
    // The account is the device id with ":vb3d" appended. Params is a vector, so the order of the
    // two entries is checked as well.
    EXPECT_EQ(AttributionSdk::SessionCallbackParameters(),
              (Params{{"ta_distinct_id", distinct}, {"ta_account_id", "device-9:vb3d"}}));
    EXPECT_TRUE(Platform::JavaBridge::Calls().empty());
    // The whole line must match. "device-9" counts as 8 characters: the suffix is left out of the
    // logged length.
    EXPECT_THAT(Infos(),
                Contains("AdjustSdk adid: present, 6 characters,idfa: present, 6 characters,idfv: "
                         "present, 6 characters,distinctID: present, 36 characters,accountID: present, "
                         "8 characters"));
}

TEST_F(AdjustSdkTest, OnAndroidTheAccountIsTheHelpersIdAndIsLoggedAsItsShapeOnly)
{
    // Has to be installed before the start, which otherwise ends in a JavaException.
    Platform::JavaBridge::InstallStatic(kHelper, "jniGetUUID", JavaType::String,
                                        [](const auto&) { return JavaValue(std::string("uuid-7")); });
    AdjustSdk::Instance()->InitAdjustSDK();
    const std::string distinct = AnalyticsSdk::GetDistinctId();
    EXPECT_EQ(AttributionSdk::SessionCallbackParameters(),
              (Params{{"ta_distinct_id", distinct}, {"ta_account_id", "uuid-7:vb3d"}}));
    // The id's length without the suffix, and no identifier in the clear.
    EXPECT_THAT(Infos(), Contains(HasSubstr("accountID: present, 6 characters")));
    // Every log line is searched for each of the three ids, so a leak in an unrelated line fails
    // too.
    for (const std::string& line : Infos())
    {
        for (const std::string& id : {std::string("uuid-7"), std::string("adid-1"), distinct})
        {
            EXPECT_THAT(line, Not(HasSubstr(id)));
        }
    }
}

TEST_F(AdjustSdkTest, TheSdkStartsInProductionAndTheAdvertisingIdArrives)
{
    RunOn("Unknown");
    AdjustSdk* adjust = AdjustSdk::Instance();
    // No advertising id is held before the start; the result is nullopt, not an empty string.
    EXPECT_EQ(adjust->GetGoogleAdid(), std::nullopt);
    adjust->InitAdjustSDK();
    // Fatal on purpose: the configuration read next has meaning only after a start.
    ASSERT_TRUE(AttributionSdk::IsStarted());
    const AttributionSdk::Config config = AttributionSdk::LastConfig();
    EXPECT_EQ(config.appToken, "abc123def456");
    EXPECT_EQ(config.environment, AttributionSdk::Environment::Production);
    EXPECT_TRUE(config.allowSuppressLogLevel);
    EXPECT_EQ(config.logLevel, AttributionSdk::LogLevel::Verbose);
    EXPECT_EQ(config.fbAppId, "1234567890");
    // The id is already there when InitAdjustSDK returns; no frame has to pass in between.
    EXPECT_EQ(adjust->GetGoogleAdid(), "gaid-1");
    EXPECT_THAT(Infos(), Contains("AdjustSdk GoogleAdid: present, 6 characters"));
}

TEST_F(AdjustSdkTest, OnAndroidWithoutTheHelperTheBridgeErrorComesFirst)
{
    EXPECT_THROW(AdjustSdk::Instance()->InitAdjustSDK(), Platform::JavaException);
    // The account id is fetched before anything is handed to the SDK, so the failure leaves
    // neither session parameters nor a start request behind.
    EXPECT_TRUE(AttributionSdk::SessionCallbackParameters().empty());
    EXPECT_EQ(AttributionSdk::StartRequests(), 0);
}

TEST_F(AdjustSdkTest, TheAppTokenMustBeTwelveLowerCaseLettersAndDigits)
{
    // In turn: empty, eleven characters, thirteen, twelve with capitals, and twelve with a hyphen.
    for (const char* bad : {"", "abc123def45", "abc123def4567", "ABC123def456", "abc123def45-"})
    {
        SCOPED_TRACE(bad);
        try
        {
            AdjustSdk::SetAppToken(bad);
            FAIL() << "accepted";
        }
        catch (const VEX::Kestrel::Core::ArgumentException& e)
        {
            EXPECT_EQ(e.ParamName(), "appToken");
        }
    }
    // A refused token leaves the one from SetUp in place.
    EXPECT_EQ(AdjustSdk::AppToken(), "abc123def456");
}

TEST_F(AdjustSdkTest, TheDeviceIdsAreTheSdks)
{
    // Sets the ids again with a fifth one, the Amazon id, which SetUp leaves out.
    AttributionSdk::SetDeviceIds("adid-1", "idfa-1", "idfv-1", "gaid-1", "amazon-1");
    AdjustSdk* adjust = AdjustSdk::Instance();
    EXPECT_EQ(adjust->GetAdjustID(), "adid-1");
    EXPECT_EQ(adjust->GetIDFA(), "idfa-1");
    EXPECT_EQ(adjust->GetIDFV(), "idfv-1");
    EXPECT_EQ(adjust->GetAmazonId(), "amazon-1");
}

TEST_F(AdjustSdkTest, EventsCarryTheirParametersInOrderAndRevenueInItsCurrency)
{
    AdjustSdk* adjust = AdjustSdk::Instance();
    adjust->SendEvent("tok1", {});
    // "b" stands before "a" so that a container sorting its keys would fail the order check below.
    adjust->SendEvent("tok2", {{"b", "2"}, {"a", "1"}});
    adjust->SendRevenueEvent("tok3", 1.99, "USD", {{"order", "7"}}, {{"channel", "store"}});
    const auto events = AttributionSdk::TrackedEvents();
    // Fatal, because the indexing below relies on three events.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].token, "tok1");
    EXPECT_TRUE(events[0].callbackParameters.empty());
    // An event without revenue holds nullopt, which differs from a revenue of 0.
    EXPECT_EQ(events[0].revenue, std::nullopt);
    EXPECT_EQ(events[1].callbackParameters, (Params{{"b", "2"}, {"a", "1"}}));
    EXPECT_EQ(events[2].revenue, 1.99);
    EXPECT_EQ(events[2].currency, "USD");
    EXPECT_EQ(events[2].callbackParameters, (Params{{"order", "7"}}));
    EXPECT_EQ(events[2].partnerParameters, (Params{{"channel", "store"}}));
    // One line per entry, none for an event without parameters.
    EXPECT_THAT(Infos(), ::testing::ElementsAre("AdjustSdk SendEvent Tokent: tok2, Key: b, Value: 2",
                                                "AdjustSdk SendEvent Tokent: tok2, Key: a, Value: 1"));
}

TEST_F(AdjustSdkTest, ARevenueThatIsNoAmountOrACurrencyThatIsNoCodeTracksNothing)
{
    AdjustSdk* adjust = AdjustSdk::Instance();
    // The last member names the argument the exception has to blame.
    struct Case
    {
        double revenue;
        const char* currency;
        const char* param;
    };
    // Revenue must be finite and not negative, so -0.01, NaN and infinity fail. The currency must
    // be three capitals: "usd" has the wrong case, "" is too short and "USDT" too long.
    for (const Case& c : {Case{-0.01, "USD", "revenue"}, Case{std::nan(""), "USD", "revenue"},
                          Case{HUGE_VAL, "USD", "revenue"}, Case{1, "usd", "currency"},
                          Case{1, "", "currency"}, Case{1, "USDT", "currency"}})
    {
        SCOPED_TRACE(c.currency);
        try
        {
            adjust->SendRevenueEvent("tok", c.revenue, c.currency, {}, {});
            FAIL() << "tracked";
        }
        catch (const VEX::Kestrel::Core::ArgumentException& e)
        {
            EXPECT_EQ(e.ParamName(), c.param);
        }
    }
    EXPECT_TRUE(AttributionSdk::TrackedEvents().empty());
}

TEST_F(AdjustSdkTest, LuaSendsAnEventFromATableOrNil)
{
    Script::LuaEnv env;
    Script::LuaTypeRegistrar lua(env);
    // The types must be registered before the script runs, as it reaches AdjustSdk through CS.
    Engine::RegisterEngineTypes(lua);
    Networks::RegisterOnlineTypes(lua);
    // Each table has one key because Lua gives no fixed order when it walks a table. A nil stands
    // for no parameters, both for an event and for the callback half of a revenue event.
    env.DoString(
        "local a = CS.AdjustSdk.Instance()\n"
        "a:SendEvent('t1', nil)\n"
        "a:SendEvent('t2', { k = 'v' })\n"
        "a:SendRevenueEvent('t3', 0.5, 'EUR', nil, { p = 'q' })");
    const auto events = AttributionSdk::TrackedEvents();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[1].callbackParameters, (Params{{"k", "v"}}));
    EXPECT_EQ(events[2].partnerParameters, (Params{{"p", "q"}}));
}

}  // namespace
