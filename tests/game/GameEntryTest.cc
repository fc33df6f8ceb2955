// GameEntry: the single instance, the order of the scene-start wiring, the debug server URLs, the
// file collector's environments, low memory, the event releaser, the save-data receiver, the
// notification report and the deployment configuration.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "LaunchRig.h"
#include "kestrel/engine/gui/GUI.h"
#include "kestrel/engine/object/Player.h"
#include "kestrel/framework/asset/AssetModule.h"
#include "kestrel/framework/asset/Url.h"
#include "kestrel/framework/asset/engine/AssetManager.h"
#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/engine/EventManager.h"
#include "kestrel/framework/core/engine/RefPoolManager.h"
#include "kestrel/game/ClientConfig.h"
#include "kestrel/game/DebuggerComponent.h"
#include "kestrel/game/ErrorTriggerSimpleDialog.h"
#include "kestrel/game/LogCollectorWriteToFile.h"
#include "kestrel/game/LuaDebuggerWindow.h"
#include "kestrel/game/UIDebuggerWindow.h"
#include "kestrel/online/AdjustSdk.h"
#include "kestrel/online/SdkManager.h"
#include "kestrel/shell/AssetExtension.h"
#include "kestrel/shell/TableManager.h"
#include "kestrel/shell/TextManager.h"

namespace
{

using namespace LaunchTest;
using KTOV_Lumen::Slot::ClientConfig;
using KTOV_Lumen::Slot::GameEntry;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The helpers read through the rig's entry, player and log record. entry belongs to the run begun
// by the last Boot(), so after Restart() it must not be used until Boot() has run again.
class GameEntryTest : public LaunchRig
{
public:
    // Index of the first log entry with this text, or -1.
    int LogIndexOf(const std::string& text)
    {
        // The whole text must match, not a part of it. Callers that compare indices must first
        // rule out -1 for the earliest one, since -1 would pass as "earlier" than anything.
        const auto lines = AllLogged();
        for (size_t i = 0; i < lines.size(); ++i)
        {
            if (lines[i].text == text)
            {
                return static_cast<int>(i);
            }
        }
        return -1;
    }

    // Call this after Boot(): it goes through the booted entry, and down from the manager's
    // interface to the concrete AssetModule, which is where the update roots can be read.
    std::vector<std::string> RootUrls() const
    {
        auto* module = dynamic_cast<KA::AssetModule*>(entry->AssetManager()->Module());
        std::vector<std::string> urls;
        for (const auto& url : module->UpdateServerRootUrls())
        {
            urls.push_back(url.ToString());
        }
        return urls;
    }

    void Restart()
    {
        // The old player has to be gone before the new one is built. Assigning alone would
        // construct the second player while the first still lives, and only then destroy the
        // first.
        player.reset();
        player = std::make_unique<::Engine::Player>();
    }
};

TEST_F(GameEntryTest, ASecondInstanceFailsWithoutTouchingTheFirst)
{
    // With the debug button on, the launch waits for a server choice. The log then holds what this
    // test causes, not the traffic of a running launch.
    SceneOptions options;
    options.isShowDebugButton = true;
    Boot(options);
    ::Engine::GameObject* other = ::Engine::GameObject::Create("Other");
    // The failure does not come out of AddComponent as a C++ exception here. It is read back from
    // the log, as a single Exception entry.
    other->AddComponent<GameEntry>();

    const auto exceptions = Logged(::Engine::LogType::Exception);
    ASSERT_EQ(exceptions.size(), 1u);
    EXPECT_THAT(exceptions[0], HasSubstr("GameEntry instance already exists."));
    EXPECT_EQ(GameEntry::Instance(), entry);
    // It neither survives scene loads nor listens to low-memory warnings.
    EXPECT_EQ(other->scene(), ::Engine::SceneManager::GetActiveScene());
    // ElementsAre asks for exactly one warning. Two would mean the refused instance had subscribed
    // as well, and none that the first had lost its subscription.
    player->SendLowMemory();
    EXPECT_THAT(Logged(::Engine::LogType::Warning), ElementsAre("[GameEntry OnLowMemory] !!!"));

    ::Engine::Object::Destroy(other);
    // A frame runs after Destroy, so that the duplicate's teardown has had its chance to clear the
    // instance pointer. It must still name the first entry, and becomes null when the player that
    // owns that entry goes.
    Tick(1);
    EXPECT_EQ(GameEntry::Instance(), entry);
    Restart();
    EXPECT_EQ(GameEntry::Instance(), nullptr);
}

// The order is read from the log: each stage writes a known line, and the positions of those lines
// are compared. The objects wired on the way are then checked one by one.
TEST_F(GameEntryTest, SceneStartWiresTheManagersThenStartsTheSdkBridgeAndAnalyticsInOrder)
{
    Boot();
    const int start = LogIndexOf("GameEntry Start ...");
    const int sdk = LogIndexOf("SdkManager InitManual ...");
    const int callback = LogIndexOf("GameEntry SDKManagerInitCallback ...");
    const std::string distinctId = Platform::AnalyticsSdk::GetDistinctId();
    // An empty id would spoil the search below: find("") answers 0 for every line, never npos, so
    // each line would be taken for a leak.
    ASSERT_FALSE(distinctId.empty());
    // The analytics account id is logged by its shape only.
    const int login =
        LogIndexOf("GameEntry distinctId = present, " + std::to_string(distinctId.size()) + " characters");
    for (const auto& line : AllLogged())
    {
        EXPECT_EQ(line.text.find(distinctId), std::string::npos) << line.text;
    }
    // This assertion carries the chain that follows. Once start is at least 0, each later index
    // must be larger still, so a missing line (-1) fails its comparison.
    ASSERT_GE(start, 0);
    EXPECT_LT(start, sdk);
    EXPECT_LT(sdk, callback);
    EXPECT_LT(callback, login);

    // The entry hands out interfaces. The casts reach the concrete engine classes, where the
    // releaser and the ready flag can be read.
    auto* events = dynamic_cast<VEX::Kestrel::Engine::EventManager*>(entry->EventManager());
    ASSERT_NE(events, nullptr);
    EXPECT_NE(
        std::dynamic_pointer_cast<KTOV_Lumen::Slot::SimpleEventArgsReleaser>(events->EventArgsReleaser()),
        nullptr);
    EXPECT_TRUE(dynamic_cast<VEX::Kestrel::Engine::RefPoolManager*>(entry->RefPoolManager())->ReadyToUse());
    EXPECT_NE(entry->AssetExtension(), nullptr);
    EXPECT_NE(entry->TextManager(), nullptr);
    EXPECT_NE(entry->ErrorTriggerSimpleDialog(), nullptr);
    EXPECT_EQ(entry->LogCollectorWriteToFile(), nullptr) << "production builds write no log file";
    EXPECT_EQ(entry->TableManager()->AssetManager(), entry->AssetManager());
    // Without the debug button the configured root is registered during scene start. With it the
    // list stays empty until a server is chosen, as the debug server tests show.
    EXPECT_THAT(RootUrls(), ElementsAre(server->Url("/")));

    // Analytics: started, first-time activation event, then the sign-in with an empty account.
    const auto analytics = Platform::AnalyticsSdk::Events();
    ASSERT_FALSE(analytics.empty());
    EXPECT_EQ(analytics[0].name, "device_activation");
    EXPECT_EQ(analytics[0].kind, Platform::AnalyticsSdk::EventKind::First);
    EXPECT_THAT(analytics[0].propertiesJson, HasSubstr("\"device_activate_time\":\""));
    EXPECT_TRUE(Platform::AnalyticsSdk::IsAutoTrackEnabled());
    EXPECT_EQ(Platform::AnalyticsSdk::ThirdPartySharingRequests(), 2);
    // The id is also kept in the preferences, under "distinctId", and must be the same one the
    // analytics SDK reports.
    EXPECT_EQ(::Engine::PlayerPrefs::GetString("distinctId"), distinctId);
    EXPECT_TRUE(Platform::AttributionSdk::IsStarted());
    EXPECT_NE(::Engine::Object::FindObjectOfType<SdkManager>(), nullptr);
    EXPECT_TRUE(Logged(::Engine::LogType::Exception).empty());
}

TEST_F(GameEntryTest, TheFileLogCollectorExistsOnlyInTheDevelopmentEnvironment)
{
    // The second row shows that the comparison is case-sensitive: "Development" with a capital
    // counts as some other environment and gets no collector.
    const struct
    {
        const char* environment;
        bool collector;
    } cases[] = {{"development", true}, {"Development", false}, {"production", false}};
    for (const auto& test : cases)
    {
        Restart();
        // The first case leaves GameLog.txt behind, which would make the existence check fail for
        // the two cases after it. The restart comes first, so that the earlier run's collector is
        // gone before its folder is removed.
        std::filesystem::remove_all(dir / "cache/Logs");
        SCOPED_TRACE(test.environment);
        SceneOptions options;
        options.environment = test.environment;
        options.isShowDebugButton = true;
        Boot(options);
        EXPECT_EQ(entry->LogCollectorWriteToFile() != nullptr, test.collector);
        EXPECT_EQ(std::filesystem::exists(dir / "cache/Logs/GameLog.txt"), test.collector)
            << test.environment;
    }
}

// The two kinds of address grow differently. The first server is changed in place, so names pile
// up: first, first/X, first/X/Y. Roots are built afresh from the configured values and appended,
// so "Y" gives a/Y, not a/X/Y, and the roots for "X" stay in front.
TEST_F(GameEntryTest, DebugServerNamesGoOntoTheFirstServerAndEveryConfiguredRoot)
{
    SceneOptions options;
    options.isShowDebugButton = true;
    options.firstServerUrl = "http://127.0.0.1:1/first";
    options.rootUrls = {"http://127.0.0.1:1/a", "http://127.0.0.1:1/b"};
    Boot(options);
    EXPECT_TRUE(RootUrls().empty());

    entry->ChangeDebugServerUrl("X");
    EXPECT_EQ(entry->FirstServerUrl(), "http://127.0.0.1:1/first/X");
    EXPECT_THAT(RootUrls(), ElementsAre("http://127.0.0.1:1/a/X", "http://127.0.0.1:1/b/X"));
    entry->ChangeDebugServerUrl("Y");
    EXPECT_EQ(entry->FirstServerUrl(), "http://127.0.0.1:1/first/X/Y");
    EXPECT_THAT(RootUrls(), ElementsAre("http://127.0.0.1:1/a/X", "http://127.0.0.1:1/b/X",
                                        "http://127.0.0.1:1/a/Y", "http://127.0.0.1:1/b/Y"));
}

TEST_F(GameEntryTest, DebugServerNamesJoinValuesThatEndInASlashWithOneSlash)
{
    SceneOptions options;
    options.isShowDebugButton = true;
    options.firstServerUrl = "http://127.0.0.1:1/first/";
    options.rootUrls = {"http://127.0.0.1:1/a/"};
    Boot(options);
    // Joining with a fixed "/" would give "first//X" and "a//X". The results must equal those for
    // values without the final slash.
    entry->ChangeDebugServerUrl("X");
    EXPECT_EQ(entry->FirstServerUrl(), "http://127.0.0.1:1/first/X");
    EXPECT_THAT(RootUrls(), ElementsAre("http://127.0.0.1:1/a/X"));
}

TEST_F(GameEntryTest, ReleasedLaunchProgressArgumentsAreResetBeforeTheyReturnToTheirPool)
{
    SceneOptions options;
    options.isShowDebugButton = true;
    Boot(options);
    auto pool = entry->RefPoolManager()->GetOrAdd<GameLaunchProgressEventArgs>();
    Tick(6);  // the launch's first event has been dispatched and released
    launch->OnUpdateSingleResourceFailure("x", "e");  // DoingAssetFailed, progress 0
    Tick(1);
    // Taken once the failure event has been released, so this is the pool's size at rest and the
    // baseline for the next event.
    const int idle = pool->Count();
    launch->SendProgressEvent(0.5f, false);
    Tick(1);
    // A larger count would mean the 0.5 event had made new arguments although idle ones were
    // there; a smaller one, that its arguments had not yet come back.
    ASSERT_EQ(pool->Count(), idle);
    std::unique_ptr<GameLaunchProgressEventArgs> args = pool->Acquire();
    // The last event was sent while the launch stood at DoingAssetFailed and carried 0.5. Without
    // a reset, those values would show up in what the pool hands out next.
    EXPECT_EQ(args->GameLaunchStatus, GameLaunchStatus::Init);
    EXPECT_EQ(args->CurrentStatusProgress, 0);
    EXPECT_FALSE(args->Immediately);
    EXPECT_EQ(progress.back().value, 0.5f) << "listeners saw the values before the reset";
}

TEST_F(GameEntryTest, UserEngineSaveDataStoresOneStringPreferenceOrNothing)
{
    SceneOptions options;
    options.isShowDebugButton = true;
    Boot(options);
    entry->UserEngineSaveData(R"({"key": "music", "value": "off"})");
    EXPECT_EQ(::Engine::PlayerPrefs::GetString("music"), "off");

    // These cover text that is empty or not JSON, a value that is no object, a missing member, a
    // member of the wrong type, and text after a complete object. The last one shows that the
    // whole input has to parse before anything is stored.
    for (const char* bad :
         {"", "nope", "[]", R"({"key": "k"})", R"({"value": "v"})", R"({"key": 1, "value": "v"})",
          R"({"key": "k", "value": 2})", R"({"key": "k", "value": "v"} trailing)"})
    {
        EXPECT_THROW(entry->UserEngineSaveData(bad), VEX::Kestrel::Core::FormatException) << bad;
        // Several of the bad inputs carry the key "k", so a store made before the checks were
        // finished would leave that preference behind.
        EXPECT_FALSE(::Engine::PlayerPrefs::HasKey("k")) << bad;
    }
}

TEST_F(GameEntryTest, TheNotificationThatOpenedTheAppIsReportedOnlyOnAndroidWithContent)
{
    SceneOptions options;
    options.isShowDebugButton = true;
    Boot(options);
    // The count runs over all events recorded so far and nothing resets it. After the first
    // report, "nothing sent" therefore reads as 1 again, not 0.
    const auto noticeEvents = []
    {
        int count = 0;
        for (const auto& event : Platform::AnalyticsSdk::Events())
        {
            count += event.name == "notice_enter" ? 1 : 0;
        }
        return count;
    };
    entry->SendNotificationLogData();  // no notification: the helper answers null
    EXPECT_EQ(noticeEvents(), 0);

    InstallHelperClass(std::string("Your coins are ready"));
    entry->SendNotificationLogData();
    EXPECT_EQ(noticeEvents(), 1);
    InstallHelperClass(std::string(""));
    entry->SendNotificationLogData();
    EXPECT_EQ(noticeEvents(), 1);

    // The content is put back so that the editor flag is the only thing left that can hold the
    // report. Clearing the recorded calls then lets the last check show that the Java side was not
    // asked at all.
    InstallHelperClass(std::string("Your coins are ready"));
    Platform::JavaBridge::ClearCalls();
    ::Engine::Application::SetIsEditor(true);
    entry->SendNotificationLogData();
    ::Engine::Application::SetIsEditor(false);
    EXPECT_EQ(noticeEvents(), 1);
    EXPECT_TRUE(Platform::JavaBridge::Calls().empty());
}

TEST(ClientConfigTest, TheDeploymentConfigurationIsCheckedWholeBeforeAnythingIsApplied)
{
    // The settings are static and outlive a test, and no rig resets them here. They are cleared at
    // both ends so that neither an earlier nor a later test shares them.
    DataUtils::ClearDeploymentSettings();
    ::Engine::Application::SetVersion("0.0.1");
    const std::string good =
        R"({"AccessKey": "abcdefghij", "AppVersion": "2.3.4", "AppIdentifier": "com.example.game",
                                 "SelfServerUrl": "127.0.0.1:9000", "AdjustAppToken": "abcdef123456",
                                 "SupportChatAppKey": "KESTRELFIRMX_app_0123456789abcdef0123456789abcdef",
                                 "SupportChatDomain": "help.example.com",
                                 "SupportChatAppId": "kestrelfirmx_platform_0123456789abcdef0123456789abcdef",
                                 "StoreWebPage": "https://store.example/details"})";
    ClientConfig::LoadDeploymentConfiguration(good);
    EXPECT_EQ(::Engine::Application::version(), "2.3.4");
    EXPECT_EQ(::Engine::Application::identifier(), "com.example.game");
    EXPECT_EQ(ClientConfig::DefaultSelfServerUrl(), "127.0.0.1:9000");
    EXPECT_EQ(DataUtils::AccessKey(), "abcdefghij");
    EXPECT_EQ(AdjustSdk::AppToken(), "abcdef123456");

    // The rows fail on both sides of the access key. Most pair a well-formed key with another bad
    // member, so a changed key would give away an early store; the "9.9" row pairs a good version
    // with a short key, so a changed version would.
    const struct
    {
        const char* json;
        const char* message;
    } cases[] = {
        {R"({"AppVersion": "2", "AccessKey": "0123456789"})", "\"AppVersion\" must be a dotted version"},
        {R"({"AppIdentifier": 5, "AccessKey": "0123456789"})", "\"AppIdentifier\" must be a string"},
        {R"({"AdjustAppToken": "TOO-SHORT", "AccessKey": "0123456789"})", "\"AdjustAppToken\" must be 12"},
        {R"({"SupportChatAppKey": "KESTRELFIRMX_app_0123456789abcdef0123456789abcdef", "AccessKey": "0123456789"})",
         "go together"},
        {R"({"SupportChatAppKey": "K_app_0123456789", "SupportChatDomain": "h.example", "SupportChatAppId": "x"})",
         "\"SupportChatAppKey\" does not have"},
        {R"({"StoreWebPage": "http://store.example", "AccessKey": "0123456789"})",
         "\"StoreWebPage\" must be"},
        {R"({"AppVersion": "9.9", "AccessKey": "short"})", "ACCESS_KEY"},
        {"[]", "must be a JSON object"},
        {"{", "not valid JSON"},
    };
    for (const auto& test : cases)
    {
        // EXPECT_THROW would check the type alone. Catching by hand gives access to the message,
        // and ADD_FAILURE covers a configuration that is wrongly accepted.
        try
        {
            ClientConfig::LoadDeploymentConfiguration(test.json);
            ADD_FAILURE() << test.json;
        }
        catch (const VEX::Kestrel::Core::Exception& e)
        {
            EXPECT_THAT(e.what(), HasSubstr(test.message)) << test.json;
            // Messages name the member, never the value given.
            EXPECT_THAT(e.what(), ::testing::Not(HasSubstr("0123456789")));
        }
        // The values from the good configuration must still stand after every row, which is how a
        // partial update would be noticed.
        EXPECT_EQ(::Engine::Application::version(), "2.3.4") << test.json;
        EXPECT_EQ(DataUtils::AccessKey(), "abcdefghij") << test.json;
    }
    DataUtils::ClearDeploymentSettings();
}

TEST_F(GameEntryTest, SceneStartGivesTheDebuggerItsNodePoolAndTheLogCollection)
{
    SceneOptions options;
    options.debugger = true;
    Boot(options);
    using VEX::Kestrel::Engine::DebuggerComponent;
    DebuggerComponent* debugger = entry->Debugger();
    ASSERT_NE(debugger, nullptr);
    EXPECT_EQ(debugger->LogCollectionManager(), entry->LogCollectionManager());
    ASSERT_NE(debugger->LogNodePool(), nullptr);
    EXPECT_EQ(debugger->LogNodePool()->Capacity(), ClientConfig::DebuggerConfig{}.LogNodePoolCapacity);
    EXPECT_TRUE(entry->RefPoolManager()->Contains<DebuggerComponent::LogNode>());

    ::Engine::Debug::LogWarning("seen by the console");
    std::vector<DebuggerComponent::LogNode> logs;
    // Asking for a single entry returns the newest one, so whatever the boot has already logged
    // does not matter.
    debugger->GetRecentLogs(&logs, 1);
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0].LogMessage(), "seen by the console");

    // The game's two windows join the tree; the second registration is refused.
    GameLaunch::RegisterDebuggerWindows();
    EXPECT_NE(dynamic_cast<KTOV_Lumen::Slot::UIDebuggerWindow*>(debugger->GetDebuggerWindow("Game/UI")),
              nullptr);
    EXPECT_NE(dynamic_cast<KTOV_Lumen::Slot::LuaDebuggerWindow*>(debugger->GetDebuggerWindow("Game/Lua")),
              nullptr);
    // Registering a path that is taken throws instead of replacing the window, so the game's
    // windows may be registered once per debugger.
    EXPECT_THROW(GameLaunch::RegisterDebuggerWindows(), VEX::Kestrel::Core::InvalidOperationException);

    // "Trigger Low Memory" reaches the composition root's handler.
    debugger->SetShowFullWindow(true);
    ASSERT_TRUE(debugger->SelectDebuggerWindow("Game/UI"));
    ::Engine::GUI::QueuePress("Trigger Low Memory");
    Tick(1);
    // Contains rather than ElementsAre, because the "seen by the console" warning from above is in
    // the same log.
    EXPECT_THAT(Logged(::Engine::LogType::Warning), testing::Contains("[GameEntry OnLowMemory] !!!"));
}

// The counterpart of the test before: with no debugger in the scene, the LogNode pool must not be
// registered either.
TEST_F(GameEntryTest, WithoutADebuggerTheSceneStartSkipsItsPool)
{
    Boot();
    EXPECT_EQ(entry->Debugger(), nullptr);
    EXPECT_FALSE(entry->RefPoolManager()->Contains<VEX::Kestrel::Engine::DebuggerComponent::LogNode>());
}

}  // namespace
