// The analytics SDK stand-in: events kept with their properties in order, first-time events once
// per name, one distinct id per install, the account at the time of each event.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>
#include <stdexcept>

#include <rapidjson/document.h>

#include "kestrel/platform/AnalyticsSdk.h"
#include "support/EngineTest.h"

using Platform::AnalyticsSdk;

namespace
{

// Exercises the static calls of AnalyticsSdk by tracking events and reading them back from its
// event log. Each event is compared by name, by its properties as JSON text and by the account and
// distinct id stamped on it. Login and Logout change the account for later events only. The log,
// the id and the start flags sit behind static calls, so the exact counts hold only when a case
// begins with a fresh SDK.
class AnalyticsSdkTest : public EngineTesting::EngineTest
{
protected:
    static rapidjson::Document Json(const char* text)
    {
        rapidjson::Document d;
        d.Parse(text);
        return d;
    }
};

TEST_F(AnalyticsSdkTest, EventsKeepTheirPropertiesInOrderAndTheAccountOfTheirTime)
{
    // The key z comes before a, so properties written in sorted order would fail the text
    // comparison below.
    AnalyticsSdk::Track("a", Json(R"({"z":1,"a":"x","list":["p","q"]})"));
    AnalyticsSdk::Login("acct");
    // A default rapidjson value is null, not an object, yet it is accepted and recorded as {}.
    AnalyticsSdk::Track("b", rapidjson::Value());
    AnalyticsSdk::Logout();
    AnalyticsSdk::Track("c", Json("{}"));

    const auto events = AnalyticsSdk::Events();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].name, "a");
    EXPECT_EQ(events[0].propertiesJson, R"({"z":1,"a":"x","list":["p","q"]})");
    EXPECT_EQ(events[0].accountId, "");
    EXPECT_EQ(events[1].propertiesJson, "{}");
    EXPECT_EQ(events[1].accountId, "acct");
    EXPECT_EQ(events[2].accountId, "");
    EXPECT_EQ(events[0].distinctId, AnalyticsSdk::GetDistinctId());
}

TEST_F(AnalyticsSdkTest, PropertiesThatAreNotAnObjectAreRefused)
{
    // An array and a string are refused by throwing, and the empty log shows that neither call
    // left an event behind.
    EXPECT_THROW(AnalyticsSdk::Track("a", Json("[1]")), std::invalid_argument);
    EXPECT_THROW(AnalyticsSdk::TrackFirst("a", Json("\"text\"")), std::invalid_argument);
    EXPECT_TRUE(AnalyticsSdk::Events().empty());
}

TEST_F(AnalyticsSdkTest, AFirstTimeEventIsKeptOncePerName)
{
    AnalyticsSdk::TrackFirst("device_activation", Json(R"({"device_activate_time":"t1"})"));
    // The repeated name is dropped whole: three calls leave two events, and the first one still
    // holds t1, not t2.
    AnalyticsSdk::TrackFirst("device_activation", Json(R"({"device_activate_time":"t2"})"));
    AnalyticsSdk::TrackFirst("other", Json("{}"));
    const auto events = AnalyticsSdk::Events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, AnalyticsSdk::EventKind::First);
    EXPECT_EQ(events[0].propertiesJson, R"({"device_activate_time":"t1"})");
    EXPECT_EQ(events[1].name, "other");
}

TEST_F(AnalyticsSdkTest, TheDistinctIdIsStableUntilAFreshInstall)
{
    const std::string id = AnalyticsSdk::GetDistinctId();
    EXPECT_TRUE(
        std::regex_match(id, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}")))
        << id;
    EXPECT_EQ(AnalyticsSdk::GetDistinctId(), id);
    // Reset discards the stored id, so the next read has to yield a different one.
    AnalyticsSdk::Reset();
    EXPECT_NE(AnalyticsSdk::GetDistinctId(), id);
}

TEST_F(AnalyticsSdkTest, StartSharingAndAutoTrackAreRecorded)
{
    EXPECT_FALSE(AnalyticsSdk::IsStarted());
    AnalyticsSdk::Start();
    AnalyticsSdk::EnableThirdPartySharing();
    AnalyticsSdk::EnableThirdPartySharing();
    AnalyticsSdk::EnableAutoTrack();
    EXPECT_TRUE(AnalyticsSdk::IsStarted());
    // Sharing requests are counted rather than kept as a flag, so two calls give 2.
    EXPECT_EQ(AnalyticsSdk::ThirdPartySharingRequests(), 2);
    EXPECT_TRUE(AnalyticsSdk::IsAutoTrackEnabled());
}

}  // namespace
