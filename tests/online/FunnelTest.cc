// The launch funnel: "gameload" members and their order, last_load_id and cost across steps and
// failures, the per-reason cap, the download batch, the session id, "notice_enter".
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "SdkTestFixture.h"
#include "kestrel/engine/object/GameObject.h"
#include "kestrel/online/NetworkManager.h"

using KTOV_Lumen::Slot::NetworkManager;
using Platform::AnalyticsSdk;
using ::testing::ElementsAre;

namespace
{

// Sends launch steps, failures and downloads through NetworkManager and reads the resulting events
// back as parsed JSON. Two clocks are driven by hand: the wall clock for timestamps and the
// monotonic clock for durations. Advance moves both, and one test sets them apart. NetworkManager
// carries the last step, the time of the last report, the count for each reason and the current
// download batch from call to call, so the order of calls within a test decides the expected
// values.
class FunnelTest : public SdkTest::SdkFixture
{
protected:
    void SetUp() override
    {
        SdkFixture::SetUp();
        Engine::SystemInfo::SetDeviceUniqueIdentifier("device-1");
        network = Engine::GameObject::Create("App")->AddComponent<NetworkManager>();
        // Both sources read the members at each call, so tests move time simply by changing them.
        network->SetTimeSource([this] { return now; });
        network->SetMonotonicSource([this] { return steady; });
    }

    // Both clocks move on together, as they do unless someone sets the device's time.
    void Advance(int64_t ms)
    {
        now += ms;
        steady += ms;
    }

    // A rapidjson document cannot be copied, so a Report can only be moved.
    struct Report
    {
        std::string name;
        rapidjson::Document properties;
    };

    // Parses the events recorded so far. The list does not grow afterwards, so it has to be
    // fetched again after further sends.
    static std::vector<Report> Reports(const std::string& name)
    {
        std::vector<Report> found;
        for (const AnalyticsSdk::Event& event : AnalyticsSdk::Events())
        {
            if (event.name == name)
            {
                Report report{event.name, {}};
                report.properties.Parse(event.propertiesJson.c_str());
                // The move is required, as the document inside has no copy.
                found.push_back(std::move(report));
            }
        }
        return found;
    }

    // Members are walked in the order of the text, which lets the tests compare the key order.
    static std::vector<std::string> Names(const rapidjson::Value& object)
    {
        std::vector<std::string> names;
        for (const auto& member : object.GetObject())
        {
            names.emplace_back(member.name.GetString());
        }
        return names;
    }

    // The member must exist and be a string: rapidjson asserts on a missing name or another type.
    static std::string Text(const rapidjson::Value& object, const char* name)
    {
        return object[name].GetString();
    }

    NetworkManager* network = nullptr;
    int64_t now = 1'700'000'000'000;
    // Far from the wall clock's value, so a duration that mixed the two clocks would be plainly
    // wrong.
    int64_t steady = 5'000;
};

TEST_F(FunnelTest, AMilestoneCarriesTheMembersInOrder)
{
    network->SendTgaLoginLogData(1, true, "");
    const auto reports = Reports("gameload");
    ASSERT_EQ(reports.size(), 1u);
    const auto& p = reports[0].properties;
    // A plain step has neither "result" nor any download member.
    EXPECT_THAT(Names(p), ElementsAre("start_type", "start_link", "ssid", "load_id", "load_status",
                                      "last_load_id", "cost", "apps", "is_new_bag"));
    EXPECT_EQ(Text(p, "start_type"), "1");
    EXPECT_EQ(Text(p, "start_link"), "Loading");
    // The step ids are written as text, while "cost" is a number and "load_status" a boolean.
    EXPECT_EQ(Text(p, "load_id"), "1");
    EXPECT_TRUE(p["load_status"].GetBool());
    // "-1" stands for no earlier step, and with nothing to measure from the cost is 0.
    EXPECT_EQ(Text(p, "last_load_id"), "-1");
    EXPECT_EQ(p["cost"].GetInt64(), 0);
    EXPECT_EQ(Text(p, "apps"), "");
    EXPECT_TRUE(p["is_new_bag"].GetBool());
}

TEST_F(FunnelTest, StepsAndFailuresChainLastLoadIdAndCost)
{
    struct Step
    {
        int loadId;
        bool result;
        const char* reason;
        // Milliseconds that pass before this step is sent.
        int64_t advance;
        const char* lastLoadId;
        int64_t cost;
    };
    // Cost runs from the previous report, failures included: after the failure at +40, step 3
    // costs 10 and not 50. The last id skips failures: step 3 names 2, not 99.
    const std::vector<Step> steps{
        {1, true, "", 0, "-1", 0},
        {2, true, "", 250, "1", 250},
        {99, false, "version.json failed", 40, "2", 40},
        {3, true, "", 10, "2", 10},
        {99, false, "other", 5, "3", 5},
        {4, true, "", 1, "3", 1},
    };
    for (const Step& step : steps)
    {
        Advance(step.advance);
        network->SendTgaLoginLogData(step.loadId, step.result, step.reason);
    }
    const auto reports = Reports("gameload");
    // Fatal, because reports and steps are matched by index below.
    ASSERT_EQ(reports.size(), steps.size());
    for (size_t i = 0; i < steps.size(); ++i)
    {
        SCOPED_TRACE(i);
        const auto& p = reports[i].properties;
        EXPECT_EQ(Text(p, "load_id"), std::to_string(steps[i].loadId));
        EXPECT_EQ(p["load_status"].GetBool(), steps[i].result);
        EXPECT_EQ(Text(p, "last_load_id"), steps[i].lastLoadId);
        EXPECT_EQ(p["cost"].GetInt64(), steps[i].cost);
        // The reason travels as "result", and only with id 99.
        EXPECT_EQ(p.HasMember("result"), steps[i].loadId == 99);
        if (steps[i].loadId == 99)
        {
            EXPECT_EQ(Text(p, "result"), steps[i].reason);
            EXPECT_THAT(Names(p), ElementsAre("start_type", "start_link", "ssid", "load_id", "load_status",
                                              "last_load_id", "result", "cost", "apps", "is_new_bag"));
        }
    }
}

TEST_F(FunnelTest, TheEleventhReportOfAReasonIsDroppedOthersGoOn)
{
    // Twelve failures with one reason: ten are reported and the last two dropped.
    for (int i = 0; i < 12; ++i)
    {
        network->SendTgaLoginLogData(99, false, "timeout");
    }
    // Another reason has its own count, so it goes out although "timeout" has reached its cap.
    network->SendTgaLoginLogData(99, false, "other");
    for (int i = 0; i < 12; ++i)
    {
        // Steps that succeed are not capped, even when the same one repeats.
        network->SendTgaLoginLogData(1, true, "");
    }
    const auto reports = Reports("gameload");
    int timeouts = 0, others = 0, milestones = 0;
    for (const Report& r : reports)
    {
        // Without "result" the report is a step, not a failure.
        if (!r.properties.HasMember("result"))
        {
            ++milestones;
        }
        else if (Text(r.properties, "result") == "timeout")
        {
            ++timeouts;
        }
        else
        {
            ++others;
        }
    }
    EXPECT_EQ(timeouts, 10);
    EXPECT_EQ(others, 1);
    EXPECT_EQ(milestones, 12);
}

TEST_F(FunnelTest, TheDownloadBatchAppearsOnlyWithFilesAndRecordsTheirTimes)
{
    network->StartDownLoadInfo();
    // A batch has been started but holds no file, so this report must carry no download members.
    network->SendTgaLoginLogData(3, true, "");
    Advance(100);
    network->AddDownLoadInfo("ui/main", 1024);
    Advance(300);
    // The time of a file runs from the one before it: 300 here, not 400 from the start of the
    // batch.
    network->AddDownLoadInfo("lang/en", 20);
    network->SendTgaLoginLogData(4, true, "");

    auto reports = Reports("gameload");
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_FALSE(reports[0].properties.HasMember("download_num"));
    const auto& p = reports[1].properties;
    EXPECT_THAT(Names(p),
                ElementsAre("start_type", "start_link", "ssid", "load_id", "download_size", "download_num",
                            "download_info", "load_status", "last_load_id", "cost", "apps", "is_new_bag"));
    // 1024 + 20 bytes.
    EXPECT_EQ(p["download_size"].GetInt64(), 1044);
    EXPECT_EQ(p["download_num"].GetInt(), 2);
    std::vector<std::string> records;
    for (const auto& r : p["download_info"].GetArray())
    {
        records.emplace_back(r.GetString());
    }
    // Each record reads name, size, milliseconds.
    EXPECT_THAT(records, ElementsAre("ui/main-1024-100", "lang/en-20-300"));

    // A new batch starts empty: its report never carries the previous batch's records.
    Advance(50);
    // Starting the batch also restarts its clock: the 50 ms before it are left out and the record
    // below ends in 7.
    network->StartDownLoadInfo();
    Advance(7);
    // More than 32 bits can hold, so the size and the sum must be 64-bit throughout.
    network->AddDownLoadInfo("big", 5'000'000'000);
    network->SendTgaLoginLogData(5, true, "");
    // Replaces the documents that p refers to, so p must not be used from here on.
    reports = Reports("gameload");
    const auto& q = reports.back().properties;
    EXPECT_EQ(q["download_num"].GetInt(), 1);
    EXPECT_EQ(q["download_size"].GetInt64(), 5'000'000'000);
    ASSERT_EQ(q["download_info"].Size(), 1u);
    EXPECT_STREQ(q["download_info"][0].GetString(), "big-5000000000-7");
}

TEST_F(FunnelTest, TheSessionIdIsMadeOnceAndStored)
{
    network->SendTgaLoginLogData(1, true, "");
    Advance(1000);
    network->SendTgaLoginLogData(2, true, "");
    const auto reports = Reports("gameload");
    // Device id, "_login_" and the wall clock in milliseconds at the first report.
    const std::string expected = "device-1_login_" + std::to_string(1'700'000'000'000);
    EXPECT_EQ(Text(reports[0].properties, "ssid"), expected);
    // Sent a second later, yet with the first id: it is read from what is held and not built
    // again.
    EXPECT_EQ(Text(reports[1].properties, "ssid"), expected);
    EXPECT_EQ(Engine::PlayerPrefs::GetString("login_log_ssid"), expected);
    // Once one is held, a new one is not stored.
    EXPECT_EQ(network->CreateLoginSSID(), "device-1_login_1700000001000");
    // The call above returned an id with the new time, but the stored one is unchanged.
    EXPECT_EQ(Engine::PlayerPrefs::GetString("login_log_ssid"), expected);
}

TEST_F(FunnelTest, IsNewBagFollowsThePreferenceNb)
{
    struct Case
    {
        // False leaves the preference absent, which is not the same as storing 0.
        bool set;
        int value;
        bool expected;
    };
    // The absent case has to come first, because a value set in one pass is still there in the
    // next. Absent and 1 count as a new bag; 0 and 2 do not.
    for (const Case& c :
         {Case{false, 0, true}, Case{true, 1, true}, Case{true, 0, false}, Case{true, 2, false}})
    {
        if (c.set)
        {
            Engine::PlayerPrefs::SetInt("nb", c.value);
        }
        network->SendTgaLoginLogData(1, true, "");
        EXPECT_EQ(Reports("gameload").back().properties["is_new_bag"].GetBool(), c.expected);
    }
}

TEST_F(FunnelTest, NotificationsAreTrackedAndConversionDataIsNot)
{
    // The arguments are content, type, title and parameter, in the order of the JSON below.
    network->SendNotificationData("c", "t", "ti", "p");
    network->SendConversionDataSuccessData("{\"af_status\":\"Organic\"}");
    const auto events = AnalyticsSdk::Events();
    // Only the notification is recorded; the conversion data leaves no event.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].name, "notice_enter");
    EXPECT_EQ(events[0].propertiesJson,
              R"({"notice_content":"c","notice_type":"t","notice_title":"ti","notice_param":"p"})");
}

TEST_F(FunnelTest, DurationsFollowTheMonotonicClockWhenTheWallClockJumps)
{
    network->StartDownLoadInfo();
    network->SendTgaLoginLogData(1, true, "");
    // Returns the wall clock time of the last event, not a duration, despite its name.
    EXPECT_EQ(network->GetLoginLastCost(), now);
    // The device's time is set back an hour while 30 ms pass.
    now -= 3'600'000;
    // Only this clock shows the time that really passed. By the wall clock the cost would be an
    // hour below zero.
    steady += 30;
    network->AddDownLoadInfo("a", 1);
    network->SendTgaLoginLogData(2, true, "");
    const auto reports = Reports("gameload");
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[1].properties["cost"].GetInt64(), 30);
    // The download record uses the monotonic clock as well, so it also says 30.
    EXPECT_STREQ(reports[1].properties["download_info"][0].GetString(), "a-1-30");
    // The last event's time itself stays the wall clock's.
    EXPECT_EQ(network->GetLoginLastCost(), now);
}

TEST_F(FunnelTest, TheReasonTableHoldsAThousandTextsAndReportsNewOnesUncounted)
{
    // Fills the table with different texts, each reported once, so "reason 0" already has a count
    // of 1.
    for (size_t i = 0; i < NetworkManager::kMaxReasonTexts; ++i)
    {
        network->SendTgaLoginLogData(99, false, "reason " + std::to_string(i));
    }
    for (int i = 0; i < 12; ++i)
    {
        // Nine of these twelve get through, as 1 + 9 reaches the cap of ten.
        network->SendTgaLoginLogData(99, false, "reason 0");
        network->SendTgaLoginLogData(99, false, "one too many");
    }
    int first = 0, extra = 0;
    for (const Report& r : Reports("gameload"))
    {
        const std::string reason = Text(r.properties, "result");
        // Each comparison adds 1 when true and 0 when false.
        first += reason == "reason 0";
        extra += reason == "one too many";
    }
    // Texts already held keep their cap; a text past the bound is not remembered, so not capped.
    EXPECT_EQ(first, 10);
    EXPECT_EQ(extra, 12);
}

}  // namespace
