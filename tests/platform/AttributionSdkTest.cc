// The attribution SDK stand-in: session parameters in order, a start refused without an app
// token, the ids the device reports and the advertising-id answer.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "kestrel/platform/AttributionSdk.h"
#include "support/EngineTest.h"

using Platform::AttributionSdk;

namespace
{

// Drives AttributionSdk through its static calls and reads back what it recorded. A start is
// counted whether or not it succeeds, session parameters keep their insertion order, and device
// ids stay empty until SetDeviceIds supplies them.
class AttributionSdkTest : public EngineTesting::EngineTest
{
};

TEST_F(AttributionSdkTest, AStartWithoutAnAppTokenIsRefusedButRecorded)
{
    AttributionSdk::Config config;
    config.environment = AttributionSdk::Environment::Production;
    // Without a token the start does not throw; it leaves the SDK stopped but still raises the
    // request count to 1.
    AttributionSdk::Start(config);
    EXPECT_FALSE(AttributionSdk::IsStarted());
    EXPECT_EQ(AttributionSdk::StartRequests(), 1);
    config.appToken = "abcdefghijkl";
    AttributionSdk::Start(config);
    EXPECT_TRUE(AttributionSdk::IsStarted());
    EXPECT_EQ(AttributionSdk::LastConfig().appToken, "abcdefghijkl");
}

TEST_F(AttributionSdkTest, SessionParametersKeepTheirOrder)
{
    // Adding b before a tells insertion order apart from sorted order.
    AttributionSdk::AddSessionCallbackParameter("b", "1");
    AttributionSdk::AddSessionCallbackParameter("a", "2");
    const std::vector<std::pair<std::string, std::string>> expected{{"b", "1"}, {"a", "2"}};
    EXPECT_EQ(AttributionSdk::SessionCallbackParameters(), expected);
}

TEST_F(AttributionSdkTest, IdsAreEmptyOnADeviceWithoutServicesUntilSet)
{
    std::vector<std::string> answers;
    // The callback runs even when there is no id and receives an empty string, which is why the
    // list ends as an empty entry followed by gaid.
    AttributionSdk::GetGoogleAdId([&answers](const std::string& id) { answers.push_back(id); });
    EXPECT_EQ(AttributionSdk::GetAdid(), "");
    AttributionSdk::SetDeviceIds("adid", "idfa", "idfv", "gaid");
    AttributionSdk::GetGoogleAdId([&answers](const std::string& id) { answers.push_back(id); });
    EXPECT_EQ(answers, (std::vector<std::string>{"", "gaid"}));
    EXPECT_EQ(AttributionSdk::GetIdfv(), "idfv");
}

}  // namespace
