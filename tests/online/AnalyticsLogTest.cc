// The analytics half of NetworkManager: Lua's events passed through to the SDK, super
// properties, sign-in, the device facts from the helper class, the log block's exact JSON, and
// the request-id form.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "SdkTestFixture.h"
#include "kestrel/engine/object/GameObject.h"
#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/online/NetworkManager.h"
#include "kestrel/online/SdkManager.h"

using KTOV_Lumen::Slot::NetworkManager;
using Platform::AnalyticsSdk;
using Platform::JavaBridge;
using Platform::JavaType;
using Platform::JavaValue;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using VEX::Kestrel::Core::FormatException;

namespace
{

// Drives NetworkManager's event, sign-in and log block calls with the clock, time zone and device
// facts pinned, so that whole JSON texts can be compared. SetUp fixes the zone to UTC and hands
// the component a time source that reads the fixture's clock; a test moves time by changing that
// member. InstallHelper supplies what the Java helper class answers and has to run before any call
// that asks for those facts. Results are read from the returned text, from AnalyticsSdk's recorded
// events or from the log. TearDown puts the process's time zone back, since it is shared with
// other tests.
class AnalyticsLogTest : public SdkTest::SdkFixture
{
protected:
    void SetUp() override
    {
        SdkFixture::SetUp();
        // Local times read the same on every machine.
        const char* tz = std::getenv("TZ");
        // Copied before setenv, which may invalidate the pointer from getenv. An empty optional
        // keeps "not set" apart from "set to an empty text".
        m_SavedTz = tz ? std::optional<std::string>(tz) : std::nullopt;
        setenv("TZ", "UTC", 1);
        // Makes the C library take up the changed TZ for its local time conversions.
        tzset();
        Engine::SystemInfo::SetDeviceUniqueIdentifier("device-1");
        Engine::SystemInfo::SetSystemMemorySize(3712);
        network = Engine::GameObject::Create("App")->AddComponent<NetworkManager>();
        // The lambda reads the member at each call, so a later change to it is seen at once.
        network->SetTimeSource([this] { return now; });
    }

    void TearDown() override
    {
        // A variable that was not set has to be removed again; setting it to an empty text would
        // be a different state.
        if (m_SavedTz)
        {
            setenv("TZ", m_SavedTz->c_str(), 1);
        }
        else
        {
            unsetenv("TZ");
        }
        // Needed a second time, or the C library could go on using UTC after the variable is
        // restored.
        tzset();
        SdkFixture::TearDown();
    }

    // The helper class of a device: device info by index, installed apps, VPN and emulator flags.
    void InstallHelper(const std::map<int64_t, std::string>& info, const std::vector<std::string>& apps,
                       bool vpn, bool emulator)
    {
        // The map is captured by value, so the handler stays valid after the caller's temporary is
        // gone. An index missing from the map answers with an empty JavaValue, which ends up as
        // null in the log block.
        JavaBridge::InstallStatic(kHelper, "getDeviceInfo", JavaType::String,
                                  [info](const std::vector<JavaValue>& args)
                                  {
                                      auto found = info.find(std::get<int64_t>(args.at(0)));
                                      return found == info.end() ? JavaValue() : JavaValue(found->second);
                                  });
        // Answers true only for the exact names in the list.
        JavaBridge::InstallStatic(
            kHelper, "checkApkExist", JavaType::Boolean,
            [apps](const std::vector<JavaValue>& args)
            {
                const auto& key = std::get<std::string>(args.at(0));
                return JavaValue(std::find(apps.begin(), apps.end(), key) != apps.end());
            });
        JavaBridge::InstallStatic(kHelper, "getDeviceUseVPN", JavaType::Boolean,
                                  [vpn](const auto&) { return JavaValue(vpn); });
        JavaBridge::InstallStatic(kHelper, "getIsEmulator", JavaType::Boolean,
                                  [emulator](const auto&) { return JavaValue(emulator); });
        JavaBridge::InstallStatic(kHelper, "jniGetUUID", JavaType::String,
                                  [](const auto&) { return JavaValue(std::string("account-uuid-7")); });
    }

    // Belongs to the game object it was added to; the fixture never deletes it.
    NetworkManager* network = nullptr;
    // 2023-11-14 22:13:20.123 UTC.
    int64_t now = 1'700'000'000'123;

private:
    // Holds no value when TZ was not set before the test.
    std::optional<std::string> m_SavedTz;
};

TEST_F(AnalyticsLogTest, LuasEventsReachTheSdkWithTheirKindNameIdAndPropertiesInOrder)
{
    // "z" before "b" shows that the text keeps the caller's key order.
    network->SendTgaLog("a", R"({"z":1,"b":"x"})");
    network->SendTgaTrackData("b", R"({"k":[1,2]})");
    network->SendTgaTrackFirstEventData("c", "{}");
    // Sends the same first-time event again; it must leave no second record.
    network->SendTgaTrackFirstEventData("c", "{}");
    network->SendTgaTrackUpdateEventData("u1", R"({"v":2})");
    network->SendTgaTrackOverWriteEventData("o1", R"({"w":3})");
    const auto events = AnalyticsSdk::Events();
    // Six calls give five events, as the repeated "c" is dropped.
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[0].name, "a");
    EXPECT_EQ(events[0].propertiesJson, R"({"z":1,"b":"x"})");
    EXPECT_EQ(events[1].propertiesJson, R"({"k":[1,2]})");
    EXPECT_EQ(events[2].kind, AnalyticsSdk::EventKind::First);
    EXPECT_EQ(events[3].kind, AnalyticsSdk::EventKind::Updatable);
    // Updatable and overwritable events go out under a fixed name; the caller's first argument
    // becomes the event id instead.
    EXPECT_EQ(events[3].name, "UPDATABLE_EVENT");
    EXPECT_EQ(events[3].eventId, "u1");
    // Taken from the time source in milliseconds, with the offset from the zone pinned in SetUp.
    EXPECT_EQ(events[3].eventTime, now);
    EXPECT_EQ(events[3].timeZone, "+00:00");
    EXPECT_EQ(events[4].kind, AnalyticsSdk::EventKind::Overwritable);
    EXPECT_EQ(events[4].name, "OVERWRITABLE_EVENT");
    EXPECT_EQ(events[4].eventId, "o1");
}

TEST_F(AnalyticsLogTest, PropertiesThatAreNotAJsonObjectTrackNothing)
{
    // Covers empty text, text that is no JSON, an array, a string, null and a cut-off object:
    // valid JSON is not enough, the top level must be an object.
    for (const char* message : {"", "not json", "[1]", "\"text\"", "null", "{\"a\":"})
    {
        SCOPED_TRACE(message);
        EXPECT_THROW(network->SendTgaLog("a", message), FormatException);
        EXPECT_THROW(network->SendTgaTrackUpdateEventData("a", message), FormatException);
    }
    // One byte beyond the bound gets the same exception type as malformed text.
    EXPECT_THROW(network->SendTgaLog("a", std::string(NetworkManager::kMaxMessageBytes + 1, ' ')),
                 FormatException);
    // Counts for all the calls above: each throws before anything reaches the SDK.
    EXPECT_TRUE(AnalyticsSdk::Events().empty());
}

TEST_F(AnalyticsLogTest, SuperPropertiesAreSetUnlessNullAndCleared)
{
    // A missing value and three spellings of null are ignored without an exception, so Lua may
    // pass them freely.
    for (const std::optional<std::string>& none :
         {std::optional<std::string>(), std::optional<std::string>("NULL"),
          std::optional<std::string>("null"), std::optional<std::string>("Null")})
    {
        EXPECT_NO_THROW(network->SetTgaSuperPropertiesData(none));
    }
    EXPECT_EQ(AnalyticsSdk::SuperPropertiesJson(), "{}");
    network->SetTgaSuperPropertiesData(R"({"vip":1,"ch":"a"})");
    // Merges into the set already held: "ch" changes from "a" to "b" in its place and "vip" stays.
    network->SetTgaSuperPropertiesData(R"({"ch":"b"})");
    network->SendTgaLog("e1", "{}");
    network->ClearTgaSuperPropertiesData();
    network->SendTgaLog("e2", "{}");
    const auto events = AnalyticsSdk::Events();
    ASSERT_EQ(events.size(), 2u);
    // Each event keeps the super properties of the moment it was sent; the later clear does not
    // reach back to "e1".
    EXPECT_EQ(events[0].superPropertiesJson, R"({"vip":1,"ch":"b"})");
    EXPECT_EQ(events[1].superPropertiesJson, "{}");
    // An array is neither an object nor one of the null spellings, so it is refused.
    EXPECT_THROW(network->SetTgaSuperPropertiesData("[]"), FormatException);
}

TEST_F(AnalyticsLogTest, SignInSharesWithAttributionAndSignOutForgetsTheAccount)
{
    network->UpdateAccountId("player-9");
    EXPECT_EQ(AnalyticsSdk::AccountId(), "player-9");
    // One sign-in makes exactly one sharing request.
    EXPECT_EQ(AnalyticsSdk::ThirdPartySharingRequests(), 1);
    network->TgaLogot();
    // After signing out the account id is an empty text.
    EXPECT_EQ(AnalyticsSdk::AccountId(), "");
    EXPECT_THAT(network->GetPresetProperty(), HasSubstr("\"#os\":\"Android\""));
}

TEST_F(AnalyticsLogTest, InstalledAppsAreProbedInOrder)
{
    struct Case
    {
        std::vector<std::string> installed;
        const char* apps;
    };
    // The result follows the order of probing, WeChat, AliPay, QQ, whatever the order of
    // installation. "Other" is not asked for and does not appear, and with no app found the text
    // is empty, without a separator.
    for (const Case& c : {Case{{}, ""}, Case{{"QQ"}, "QQ"}, Case{{"QQ", "WeChat"}, "WeChat|QQ"},
                          Case{{"AliPay", "QQ", "WeChat", "Other"}, "WeChat|AliPay|QQ"}})
    {
        SCOPED_TRACE(c.apps);
        // Installs the handlers again on each pass, so the new list takes the place of the last
        // one.
        InstallHelper({}, c.installed, false, false);
        EXPECT_EQ(network->GetLogApps(), c.apps);
    }
}

TEST_F(AnalyticsLogTest, TheLogBlockIsExactJsonInItsKeyOrder)
{
    // Shows up as the number 12 under "rv".
    Engine::PlayerPrefs::SetInt("AppBundleVersion", 12);
    // Index 3 gives "ip", 4 the network code (13 becomes "4G"), 5 "dv", 6 "av", 7 "dn", 9 "tz" and
    // 10 "lg". The VPN flag true becomes 1, while the emulator flag false becomes "st":1.
    InstallHelper(
        {{3, "10.0.0.2"}, {4, "13"}, {5, "14"}, {6, "1.2.3"}, {7, "Pixel"}, {9, "Asia/Tokyo"}, {10, "ja"}},
        {"QQ"}, true, false);
    // Works without an earlier InitLogData call. The "é" shows that the data is written as UTF-8
    // and not as an escape.
    const std::string text = network->GetLogData("login", R"({"lv":3,"tag":"é"})");

    // The request id is random, so it is captured here by its form and put into the expected text
    // below.
    const std::regex form(
        R"re(.*"rid":"([1-9a-f]{8}-[1-9a-f]{4}-[1-9a-f]{4}-[1-9a-f]{4}-[1-9a-f]{12})".*)re");
    std::smatch rid;
    // Fatal, since the capture is used right after.
    ASSERT_TRUE(std::regex_match(text, rid, form)) << text;
    // "time" is cut to whole seconds while "tsp" keeps the 123 ms. The "udid" inside the block is
    // the full account id with its suffix; only the log hides it.
    EXPECT_EQ(
        text,
        R"({"device":{"ip":"10.0.0.2","did":"device-1","pf":"Android","dv":"14","dn":"Pixel","dm":3712,)"
        R"("net":"4G","st":1,"tz":"Asia/Tokyo","lg":"ja","vpn":1},"app":{"av":"1.2.3","rv":12,"pid":"vbs"},)"
        R"("user":{"udid":"account-uuid-7:vb3d"},"event":{"action":"login","time":"2023/11/14 22:13:20",)"
        R"("tsp":1700000000123,"rid":")" +
            rid[1].str() + R"("},"data":{"lv":3,"tag":"é"}})");
    // The account id reaches the log as its shape only.
    for (const std::string& line : Messages(Engine::LogType::Log))
    {
        EXPECT_THAT(line, Not(HasSubstr("account-uuid-7")));
    }
    // "account-uuid-7" has 14 characters; the suffix is not counted.
    EXPECT_THAT(Messages(Engine::LogType::Log), ::testing::Contains("udid == present, 14 characters"));

    // A second record replaces event and data in place and keeps the key order.
    now += 1000;
    // One second later: 22:13:20.123 becomes 22:13:21.123. The data may be an array here, unlike
    // the properties of an event.
    const std::string second = network->GetLogData("spin", "[1]");
    EXPECT_THAT(second,
                HasSubstr(R"("event":{"action":"spin","time":"2023/11/14 22:13:21","tsp":1700000001123,)"));
    EXPECT_THAT(second, ::testing::EndsWith(R"(,"data":[1]})"));
    // The data still has to parse as JSON.
    EXPECT_THROW(network->GetLogData("x", "{"), FormatException);
}

TEST_F(AnalyticsLogTest, NetworkCodesMapToTheirGenerationAndUnknownCodesStayRaw)
{
    // Two codes each for 2G and 3G, one each for 4G and 5G, and three inputs without a mapping:
    // "0", the empty text and a word, which pass through unchanged.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"-1", "NONE"}, {"10001", "WIFI"}, {"1", "2G"}, {"16", "2G"}, {"3", "3G"},     {"18", "3G"},
        {"13", "4G"},   {"20", "5G"},      {"0", "0"},  {"", ""},     {"wifi", "wifi"}};
    for (const auto& [code, net] : cases)
    {
        SCOPED_TRACE(code);
        InstallHelper({{4, code}}, {}, false, true);
        // Builds the block again from the helper just installed, because one component serves
        // every pass.
        network->InitLogData();
        rapidjson::Document block;
        block.Parse(network->GetLogData("a", "{}").c_str());
        EXPECT_EQ(block["device"]["net"].GetString(), net);
        // The emulator flag is true here, which gives 0, the reverse of the exact-JSON test.
        EXPECT_EQ(block["device"]["st"].GetInt(), 0);
        // The map has no index 3, so the helper's empty answer is written as JSON null, not as an
        // empty text.
        EXPECT_TRUE(block["device"]["ip"].IsNull());
    }
}

TEST_F(AnalyticsLogTest, OffAndroidDeviceInfoIsTheMarkerAndTheHelpersOtherCallsFail)
{
    // No helper is installed in this test, so every answer below comes from the branch off Android
    // or from the bridge's error.
    RunOn("Unknown");
    // The marker followed by the index asked for, here "5".
    EXPECT_EQ(network->GetDeviceInfo(5), std::string(NetworkManager::kDeviceInfoMarker) + "5");
    EXPECT_EQ(network->GetLogVpn(), 0);
    // The emulator check has no stand-in answer off Android: the bridge's error reaches Lua.
    EXPECT_THROW(network->GetLogEmulator(), Platform::JavaException);
    // The block cannot be built without the helper either, and the exception reaches the caller.
    EXPECT_THROW(network->InitLogData(), Platform::JavaException);
}

TEST_F(AnalyticsLogTest, RequestIdsAreEightFourFourFourTwelveWithoutZero)
{
    // The class starts at 1, so a zero anywhere fails the match.
    const std::regex form("[1-9a-f]{8}-[1-9a-f]{4}-[1-9a-f]{4}-[1-9a-f]{4}-[1-9a-f]{12}");
    std::set<char> seen;
    // 500 ids hold 16,000 symbols, so the chance that one of the 15 never turns up is negligible
    // and the count below is stable.
    for (int i = 0; i < 500; ++i)
    {
        const std::string id = network->GetRequestID();
        ASSERT_TRUE(std::regex_match(id, form)) << id;
        seen.insert(id.begin(), id.end());
    }
    // Every one of the 15 symbols turns up, and the separator.
    EXPECT_EQ(seen.size(), 16u);
}

}  // namespace
