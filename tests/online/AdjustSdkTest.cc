// AdjustSdk.InitAdjustSDK: the session parameters on and off Android, the start configuration,
// the id log line, the advertising id; the app token's form.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "SdkTestFixture.h"
#include "framework/core/Exceptions.h"
#include "online/AdjustSdk.h"

using Platform::AnalyticsSdk;
using Platform::AttributionSdk;
using Platform::JavaType;
using Platform::JavaValue;
using ::testing::Contains;

namespace
{

using Params = std::vector<std::pair<std::string, std::string>>;

class AdjustSdkTest : public SdkTest::SdkFixture
{
protected:
    void SetUp() override
    {
        SdkFixture::SetUp();
        Engine::SystemInfo::SetDeviceUniqueIdentifier("device-9");
        AttributionSdk::SetDeviceIds("adid-1", "idfa-1", "idfv-1", "gaid-1");
        AdjustSdk::SetAppToken("abc123def456");
        AdjustSdk::SetFacebookAppId("1234567890");
    }

    void TearDown() override
    {
        AdjustSdk::SetFacebookAppId("");
        SdkFixture::TearDown();
    }

    std::vector<std::string> Infos() { return Messages(Engine::LogType::Log); }
};

TEST_F(AdjustSdkTest, OffAndroidTheAccountIsTheDeviceUniqueIdentifier)
{
    RunOn("Unknown");
    AdjustSdk::Instance()->InitAdjustSDK();
    const std::string distinct = AnalyticsSdk::GetDistinctId();
    EXPECT_EQ(AttributionSdk::SessionCallbackParameters(),
              (Params{{"ta_distinct_id", distinct}, {"ta_account_id", "device-9:vb3d"}}));
    EXPECT_TRUE(Platform::JavaBridge::Calls().empty());
    EXPECT_THAT(Infos(), Contains("AdjustSdk adid: adid-1,idfa: idfa-1,idfv: idfv-1,distinctID: " + distinct +
                                  ",accountID: device-9"));
}

TEST_F(AdjustSdkTest, OnAndroidTheAccountIsTheHelpersIdAndIsLoggedWithoutTheSuffix)
{
    Platform::JavaBridge::InstallStatic(kHelper, "jniGetUUID", JavaType::String,
                                        [](const auto&) { return JavaValue(std::string("uuid-7")); });
    AdjustSdk::Instance()->InitAdjustSDK();
    const std::string distinct = AnalyticsSdk::GetDistinctId();
    EXPECT_EQ(AttributionSdk::SessionCallbackParameters(),
              (Params{{"ta_distinct_id", distinct}, {"ta_account_id", "uuid-7:vb3d"}}));
    EXPECT_THAT(Infos(), Contains("AdjustSdk adid: adid-1,idfa: idfa-1,idfv: idfv-1,distinctID: " + distinct +
                                  ",accountID: uuid-7"));
}

TEST_F(AdjustSdkTest, TheSdkStartsInProductionAndTheAdvertisingIdArrives)
{
    RunOn("Unknown");
    AdjustSdk* adjust = AdjustSdk::Instance();
    EXPECT_EQ(adjust->GetGoogleAdid(), std::nullopt);
    adjust->InitAdjustSDK();
    ASSERT_TRUE(AttributionSdk::IsStarted());
    const AttributionSdk::Config config = AttributionSdk::LastConfig();
    EXPECT_EQ(config.appToken, "abc123def456");
    EXPECT_EQ(config.environment, AttributionSdk::Environment::Production);
    EXPECT_TRUE(config.allowSuppressLogLevel);
    EXPECT_EQ(config.logLevel, AttributionSdk::LogLevel::Verbose);
    EXPECT_EQ(config.fbAppId, "1234567890");
    EXPECT_EQ(adjust->GetGoogleAdid(), "gaid-1");
    EXPECT_THAT(Infos(), Contains("AdjustSdk GoogleAdid: gaid-1"));
}

TEST_F(AdjustSdkTest, OnAndroidWithoutTheHelperTheBridgeErrorComesFirst)
{
    EXPECT_THROW(AdjustSdk::Instance()->InitAdjustSDK(), Platform::JavaException);
    EXPECT_TRUE(AttributionSdk::SessionCallbackParameters().empty());
    EXPECT_EQ(AttributionSdk::StartRequests(), 0);
}

TEST_F(AdjustSdkTest, TheAppTokenMustBeTwelveLowerCaseLettersAndDigits)
{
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
    EXPECT_EQ(AdjustSdk::AppToken(), "abc123def456");
}

}  // namespace
