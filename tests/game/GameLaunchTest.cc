// GameLaunch against loopback update servers: the status sequence, downloads of both groups, a
// second root, the version file's retries and rulings, the force-update panel and the failures
// that stop the launch.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "LaunchRig.h"
#include "kestrel/engine/device/Input.h"
#include "kestrel/engine/device/Screen.h"
#include "kestrel/engine/device/SleepTimeout.h"
#include "kestrel/engine/object/Time.h"
#include "kestrel/framework/asset/AssetModule.h"
#include "kestrel/framework/asset/engine/AssetManager.h"
#include "kestrel/game/DottedVersion.h"
#include "kestrel/game/VersionInfo.h"
#include "kestrel/online/CustomDataStructHelper.h"

namespace
{

using namespace LaunchTest;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using S = GameLaunchStatus;

// Summed in 64 bits to match the launch's own size counters, with which the result is compared.
int64_t TotalSize(const std::vector<ResourceFile>& files)
{
    int64_t total = 0;
    for (const ResourceFile& file : files)
    {
        total += static_cast<int64_t>(file.bytes.size());
    }
    return total;
}

class GameLaunchTest : public LaunchRig
{
protected:
    // A new run of the app on the same device: a new player over the same folders.
    void Restart()
    {
        // The player goes first, so that nothing its teardown might still report lands in the
        // lists after they are cleared. Preferences and files stay, as they would on a real
        // device.
        player.reset();
        statuses.clear();
        progress.clear();
        player = std::make_unique<::Engine::Player>();
    }

    // Ordinary launch steps appear in the funnel as 1 to 6, while a failure is entered as 99 with
    // its reason. An empty result therefore means that no failure was reported.
    std::vector<std::string> FunnelReasons()
    {
        std::vector<std::string> reasons;
        for (const auto& [id, reason] : Funnel())
        {
            if (id == 99)
            {
                reasons.push_back(reason);
            }
        }
        return reasons;
    }
};

TEST_F(GameLaunchTest, WithEverythingInstalledTheStatusesRunInOrderAndTheGameStarts)
{
    // The same content is installed and published, so the update check runs in full but finds
    // nothing to fetch. That is why DoingAssetUpdate is missing from the expected statuses.
    const auto content = SampleContent();
    Install(content);
    Publish(*server, content);
    Boot();
    ASSERT_TRUE(RunUntil([&] { return GameStarted(); }));
    // Progress events are delivered by later frames, not at the moment they are sent. A few more
    // frames let the final End status reach the listener.
    Tick(3);

    EXPECT_THAT(statuses, ElementsAre(S::Init, S::VersionChecking, S::PreparingAssets, S::CheckingAssetUpdate,
                                      S::LoadingAssets, S::StartingUpLuaManager, S::End));
    ASSERT_FALSE(progress.empty());
    EXPECT_TRUE(progress.front().immediately);
    EXPECT_EQ(launch->Status(), S::End);
    EXPECT_EQ(launch->UpdatedResourceCount(), 0);
    EXPECT_FALSE(launch->WithResourceGroupUpdate());
    // No cached remote index yet, so steps 4 and 5 are reported too.
    EXPECT_THAT(FunnelIds(), ElementsAre(1, 2, 3, 4, 5, 6));
    EXPECT_EQ(::Engine::PlayerPrefs::GetInt("AppBundleVersion"), 7);
    EXPECT_NE(::Engine::Object::FindObjectOfType<CustomDataStruct::CustomDataStructHelper>(), nullptr);
    EXPECT_TRUE(Logged(::Engine::LogType::Exception).empty());
    EXPECT_TRUE(Logged(::Engine::LogType::Error).empty());
    EXPECT_EQ(::Engine::Application::targetFrameRate(), 60);
    EXPECT_EQ(::Engine::Screen::sleepTimeout(), ::Engine::SleepTimeout::NeverSleep);
    EXPECT_FALSE(::Engine::Input::multiTouchEnabled());
}

TEST_F(GameLaunchTest, DownloadsGroupZeroThenTheLanguageGroupAndASecondRunFetchesNothing)
{
    const auto content = SampleContent();
    // An empty package forces each published file through the download path.
    Install({});
    Publish(*server, content);
    Boot();
    ASSERT_TRUE(RunUntil([&] { return GameStarted(); }));
    Tick(3);

    EXPECT_THAT(statuses,
                ElementsAre(S::Init, S::VersionChecking, S::PreparingAssets, S::CheckingAssetUpdate,
                            S::DoingAssetUpdate, S::LoadingAssets, S::StartingUpLuaManager, S::End));
    // All three sample files count, whichever group they belong to. The downloaded size likewise
    // runs on across both groups, while the size to update is set again for each group.
    EXPECT_EQ(launch->UpdatedResourceCount(), 3);
    EXPECT_EQ(launch->CommonResourceGroupSizeDownloaded(), TotalSize(content));
    // The language group's size is the last one to update.
    EXPECT_EQ(launch->CommonResourceGroupSizeToUpdate(), static_cast<int64_t>(content[2].bytes.size()));
    for (const Progress& p : progress)
    {
        EXPECT_TRUE(p.value >= 0 && p.value <= 1) << p.value;
    }
    for (const ResourceFile& file : content)
    {
        EXPECT_EQ(RequestCount(*server, ResourceRoute(file)), 1) << file.path;
    }

    // Files and preferences outlive the restart. The game_started mark is emptied as well, or the
    // first run's mark would satisfy the wait below before the second run had done anything.
    Restart();
    ::Engine::PlayerPrefs::SetString("game_started", "");
    Boot();
    ASSERT_TRUE(RunUntil([&] { return GameStarted(); }));
    EXPECT_EQ(launch->UpdatedResourceCount(), 0);
    EXPECT_EQ(launch->CommonResourceGroupSizeDownloaded(), 0);
    // The server and its request record are the same for both runs, so a count still at 1 means
    // that the second run asked for nothing.
    for (const ResourceFile& file : content)
    {
        EXPECT_EQ(RequestCount(*server, ResourceRoute(file)), 1) << file.path;
    }
}

TEST_F(GameLaunchTest, AResourceCutOnTheFirstRootIsServedByTheSecond)
{
    const auto content = SampleContent();
    Install({});
    secondServer = std::make_unique<KestrelTest::FaultServer>();
    Publish(*server, content);
    Publish(*secondServer, content);
    // This replaces the route that Publish has just set, so it has to come after it. The first
    // root now drops the connection after 40 bytes of the file.
    server->Route(ResourceRoute(content[0]), KestrelTest::FaultRoute(content[0].bytes).CutAfter(40));
    SceneOptions options;
    options.rootUrls = {server->Url(""), secondServer->Url("")};
    Boot(options);
    ASSERT_TRUE(RunUntil([&] { return GameStarted(); }));

    // A lower bound only, since the first root may be tried more than once before the launch moves
    // on to the next.
    EXPECT_GE(RequestCount(*server, ResourceRoute(content[0])), 1);
    EXPECT_EQ(RequestCount(*secondServer, ResourceRoute(content[0])), 1);
    EXPECT_EQ(launch->UpdatedResourceCount(), 3);
    // The total equals the plain sum of the file sizes, so the bytes received before the cut are
    // not counted on top of the complete copy.
    EXPECT_EQ(launch->CommonResourceGroupSizeDownloaded(), TotalSize(content));
    // A failure made good by another root is not reported to the funnel.
    EXPECT_TRUE(FunnelReasons().empty());
}

TEST_F(GameLaunchTest, ALaunchThroughARedirectedRootGetsEveryFileFromWhereItWasSent)
{
    const auto content = SampleContent();
    Install({});
    // The files exist under /real alone, and the launch is told about /cdn alone. It can finish
    // only if version file, index and resources all follow the redirect.
    Publish(*server, content, VersionJson("1.0.0", "1.2.0", "7"), "/real");
    server->Redirect("/cdn/", "/real/");
    SceneOptions options;
    options.firstServerUrl = server->Url("/cdn");
    options.rootUrls = {server->Url("/cdn")};
    Boot(options);
    ASSERT_TRUE(RunUntil([&] { return GameStarted(); }));

    EXPECT_EQ(launch->UpdatedResourceCount(), 3);
    EXPECT_TRUE(FunnelReasons().empty());
    // Counted at the redirect's target, so exactly one means that each file was fetched there once
    // and without a retry.
    EXPECT_EQ(RequestCount(*server, "/real/Android/version.json"), 1);
    EXPECT_EQ(RequestCount(*server, "/real/Android/1.0.0/index_" + std::to_string(remoteIndexCrc) + ".dat"),
              1);
    for (const ResourceFile& file : content)
    {
        EXPECT_EQ(RequestCount(*server, "/real" + ResourceRoute(file)), 1) << file.path;
    }
}

TEST_F(GameLaunchTest, InterimAnswersBeforeTheServersFilesAreNotErrors)
{
    const auto content = SampleContent();
    Install({});
    Publish(*server, content);
    server->ReleaseStalls();  // each interim answer is followed at once by its file
    const std::string folder = std::string("/Android/") + kBundleVersion + "/";
    // A 1xx status is informational, and the real answer follows on the same request. A client
    // that took 103 for the result would fail here and leave a reason in the funnel. The three
    // routes cover the version file, the index and a resource, and replace the published ones.
    server->Route("/Android/version.json",
                  KestrelTest::FaultRoute(TextBytes(VersionJson("1.0.0", "1.2.0", "7"))).AfterInterim(103));
    server->Route(folder + "index_" + std::to_string(remoteIndexCrc) + ".dat",
                  KestrelTest::FaultRoute(RemoteIndexBytes(content)).AfterInterim(103));
    server->Route(ResourceRoute(content[0]), KestrelTest::FaultRoute(content[0].bytes).AfterInterim(103));
    Boot();
    ASSERT_TRUE(RunUntil([&] { return GameStarted(); }));
    EXPECT_EQ(launch->UpdatedResourceCount(), 3);
    EXPECT_TRUE(FunnelReasons().empty());
}

TEST_F(GameLaunchTest, AFirstServerAndRootEndingInASlashAskForTheSameFiles)
{
    const auto content = SampleContent();
    Install({});
    Publish(*server, content);
    SceneOptions options;
    options.firstServerUrl = server->Url("/");
    options.rootUrls = {server->Url("/")};
    Boot(options);
    ASSERT_TRUE(RunUntil([&] { return GameStarted(); }));
    EXPECT_TRUE(FunnelReasons().empty());
    // The counts are for exact paths. A doubled slash such as "//Android/version.json" would be
    // another path and leave them at 0.
    EXPECT_EQ(RequestCount(*server, "/Android/version.json"), 1);
    EXPECT_EQ(RequestCount(*server, "/Android/1.0.0/resourceupdateinfo.dat"), 1);
    EXPECT_EQ(launch->UpdatedResourceCount(), 3);
}

TEST_F(GameLaunchTest, AVersionFileThatKeepsFailingIsAskedThreeTimesOneSecondApart)
{
    Install(SampleContent());
    server->Route("/Android/version.json", KestrelTest::FaultRoute({}, 404));
    Boot();
    std::vector<float> askedAt;
    // The condition doubles as a probe. Each time it is evaluated, requests not seen before are
    // stamped with the current game time; the inner loop keeps one stamp per request even if
    // several came in since the last look.
    ASSERT_TRUE(RunUntil(
        [&]
        {
            const int count = RequestCount(*server, "/Android/version.json");
            while (static_cast<int>(askedAt.size()) < count)
            {
                askedAt.push_back(::Engine::Time::time());
            }
            return NetworkErrorActive();
        }));
    // Another second of game time (20 frames of 0.05 s), so that a second failure report, if there
    // were one, would be counted below.
    Tick(20);

    ASSERT_EQ(askedAt.size(), 3u);
    for (size_t i = 1; i < askedAt.size(); ++i)
    {
        // Stamped with the frame that sent it: the 404 is seen one frame (0.05 s) later, then
        // the retry waits one second.
        EXPECT_NEAR(askedAt[i] - askedAt[i - 1], 1.05f, 0.025f);
    }
    const auto reasons = FunnelReasons();
    // Three failed requests make one report, because the failure is passed on only after the last
    // try.
    ASSERT_EQ(reasons.size(), 1u);
    EXPECT_THAT(reasons[0], HasSubstr("404"));
    EXPECT_THAT(Logged(::Engine::LogType::Warning),
                ::testing::Contains("version check: max retry times have reached"));
    EXPECT_THAT(
        Logged(::Engine::LogType::Warning),
        ::testing::Contains("[GameLaunch OnCheckVersionFailure] error message: [" + reasons[0] + "]."));
    EXPECT_EQ(launch->Status(), S::VersionChecking);
    EXPECT_THAT(FunnelIds(), ElementsAre(1, 2, 99));
}

TEST_F(GameLaunchTest, VersionFilesThatCannotBeReadEndAtTheNetworkErrorPanelWithTheirReason)
{
    struct Case
    {
        std::string body;
        std::string reason;
    };
    // Each body breaks a single rule, so the reason shows which check refused it. "1" fails
    // because a dotted version needs at least two components, and 99999999999 is all digits but
    // exceeds the 32-bit limit of 2147483647.
    const Case cases[] = {
        {"not json", "not JSON"},
        {"[1, 2]", "not a JSON object"},
        {R"({"NewAppVersion": "1.0.0", "ForceUpgradeAppVersion": "1.0"})", "no \"AppBundleVersion\""},
        {R"({"NewAppVersion": 1, "ForceUpgradeAppVersion": "1.0", "AppBundleVersion": "1"})",
         "is not a string"},
        {VersionJson("1.0.x", "1.0", "1"), "\"NewAppVersion\" is not a dotted version"},
        {VersionJson("1.0.0", "1", "1"), "\"ForceUpgradeAppVersion\" is not a dotted version"},
        {VersionJson("1.0.0", "1.0..1", "1"), "\"ForceUpgradeAppVersion\" is not a dotted version"},
        {VersionJson("1.0.0", "1.0", "7.5"), "\"AppBundleVersion\" is not an integer"},
        {VersionJson("1.0.0", "1.0", "99999999999"), "\"AppBundleVersion\" is not an integer"},
    };
    Install(SampleContent());
    for (const Case& test : cases)
    {
        Restart();
        // The funnel would otherwise still hold the reasons of earlier cases, and the check for
        // exactly one reason would fail from the second case on.
        Platform::AnalyticsSdk::Reset();
        server->Route("/Android/version.json", KestrelTest::FaultRoute(TextBytes(test.body)));
        Boot();
        ASSERT_TRUE(RunUntil([&] { return NetworkErrorActive(); })) << test.body;
        const auto reasons = FunnelReasons();
        ASSERT_EQ(reasons.size(), 1u) << test.body;
        EXPECT_THAT(reasons[0], HasSubstr(test.reason)) << test.body;
        EXPECT_EQ(launch->Status(), S::VersionChecking) << test.body;
        // Unlike the 404, which is asked three times, a file that arrives but cannot be read is
        // final: asking again would bring the same bytes.
        EXPECT_EQ(RequestCount(*server, "/Android/version.json"), 1)
            << "an unreadable file is not asked again";
        // The whole file is judged before anything is kept. Even a body whose versions are in
        // order must not leave a bundle version in the preferences.
        EXPECT_FALSE(::Engine::PlayerPrefs::HasKey("AppBundleVersion")) << test.body;
        // A fresh server starts with an empty request record, so the next case can again expect a
        // count of 1.
        server = std::make_unique<KestrelTest::FaultServer>();
    }
}

TEST_F(GameLaunchTest, AVersionFileOverTheCapIsCutOffMidTransferAndNotAskedAgain)
{
    Install(SampleContent());
    // Far more than the cap, then silence: only a transfer stopped at the cap ends at once.
    server->Route(
        "/Android/version.json",
        KestrelTest::FaultRoute(KestrelTest::PatternBytes(1 << 20)).StallAfter(4 * VersionInfo::kMaxBytes));
    Boot();
    ASSERT_TRUE(RunUntil([&] { return NetworkErrorActive(); }));
    // The cap is reported as a reason of its own, not as a broken connection, and like an
    // unreadable file it is not retried.
    EXPECT_THAT(FunnelReasons(), ElementsAre("The version file is too large."));
    EXPECT_EQ(RequestCount(*server, "/Android/version.json"), 1);
    // The answer is still held back on the server's side. Releasing it lets that connection end
    // before the server is torn down.
    server->ReleaseStalls();
}

TEST_F(GameLaunchTest, AFirstServerThatIsNotHttpOrHttpsIsNeverAsked)
{
    Install(SampleContent());
    SceneOptions options;
    options.firstServerUrl = "file:///etc";
    Boot(options);
    ASSERT_TRUE(RunUntil([&] { return NetworkErrorActive(); }));
    EXPECT_THAT(FunnelReasons(), ElementsAre("The version file's URL must be http or https."));
    // The scheme is checked before any connection is made, and no other address is tried in its
    // place. The server's record therefore stays empty.
    EXPECT_TRUE(server->Requests().empty());
}

TEST_F(GameLaunchTest, TheForceUpdatePanelShowsAtOrBelowTheForcedVersion)
{
    struct Case
    {
        const char* app;
        const char* forced;
        bool panel;
    };
    const Case cases[] = {
        {"1.2", "1.2.0", true},    {"1.2.0", "1.2.0", true},  {"1.1.9", "1.2", true},
        {"1.2.1", "1.2.0", false}, {"2.0", "1.9.9.9", false},
    };
    const auto content = SampleContent();
    Install(content);
    for (const Case& test : cases)
    {
        // Each case needs its own run, with the app's version set before Boot(), since the check
        // compares that version with the forced one.
        Restart();
        ::Engine::Application::SetVersion(test.app);
        server = std::make_unique<KestrelTest::FaultServer>();
        Publish(*server, content, VersionJson("1.0.0", test.forced, "3"));
        Boot();
        // The wait ends on either outcome, so a wrong one fails at the checks below instead of
        // running out of time. The comparison relies on the enum's order, in which PreparingAssets
        // comes after VersionChecking.
        ASSERT_TRUE(RunUntil([&] { return ForceUpdateActive() || launch->Status() >= S::PreparingAssets; }))
            << test.app;
        Tick(2);
        EXPECT_EQ(ForceUpdateActive(), test.panel) << test.app << " against " << test.forced;
        // With the panel up, the launch must stay at VersionChecking and not go on to the assets
        // behind it.
        EXPECT_EQ(launch->Status() == S::VersionChecking, test.panel) << test.app;
        EXPECT_FALSE(NetworkErrorActive());
    }
}

TEST_F(GameLaunchTest, ASecondVersionCheckKeepsTheBundleVersionSetByTheFirst)
{
    const auto content = SampleContent();
    Install(content);
    Publish(*server, content);
    Boot();
    ASSERT_TRUE(RunUntil([&] { return GameStarted(); }));
    auto* module = dynamic_cast<KA::AssetModule*>(entry->AssetManager()->Module());
    ASSERT_NE(module, nullptr);

    // The first launch is over, so replacing the route affects only the second check, which now
    // reads bundle version 1.0.1 and the number 8.
    server->Route("/Android/version.json",
                  KestrelTest::FaultRoute(TextBytes(VersionJson("1.0.1", "1.0", "8"))));
    launch->CheckDebugVersion();
    // The stored 8 can come only from the new file, so it marks the moment when the second check
    // has been worked through.
    ASSERT_TRUE(RunUntil([&] { return ::Engine::PlayerPrefs::GetInt("AppBundleVersion") == 8; }));
    EXPECT_EQ(module->BundleVersion(), "1.0.0");
    EXPECT_THAT(
        Logged(::Engine::LogType::Warning),
        ::testing::Contains("[GameLaunch] The bundle version stays '1.0.0'; the server now names '1.0.1'."));
    // Setting the module's bundle version a second time would show up as an "Already set." entry.
    // The launch has to avoid the call, not merely survive it.
    for (const std::string& exception : Logged(::Engine::LogType::Exception))
    {
        EXPECT_THAT(exception, ::testing::Not(HasSubstr("Already set."))) << exception;
    }
}

TEST_F(GameLaunchTest, ServerDataTheLaunchCannotUseEndsAtTheNetworkErrorPanel)
{
    struct Case
    {
        const char* name;
        std::function<void(GameLaunchTest&, std::vector<ResourceFile>&)> arrange;
        const char* reason;
    };
    // The info file must hold three fields, the last an unsigned CRC-32. "1 200" is one field
    // short, and "1 200 -5" has the right count but a negative checksum.
    const Case cases[] = {
        {"two fields in the resource update info",
         [](GameLaunchTest& t, std::vector<ResourceFile>&) {
             t.server->Route("/Android/1.0.0/resourceupdateinfo.dat",
                             KestrelTest::FaultRoute(TextBytes("1 200")));
         },
         "resource update info is not"},
        {"a CRC-32 that is not a number",
         [](GameLaunchTest& t, std::vector<ResourceFile>&) {
             t.server->Route("/Android/1.0.0/resourceupdateinfo.dat",
                             KestrelTest::FaultRoute(TextBytes("1 200 -5")));
         },
         "resource update info is not"},
        {"no safe-area configuration in the content",
         [](GameLaunchTest&, std::vector<ResourceFile>& content) { content.erase(content.begin() + 1); },
         "safe-area configuration"},
    };
    for (const Case& test : cases)
    {
        Restart();
        Platform::AnalyticsSdk::Reset();
        std::vector<ResourceFile> content = SampleContent();
        server = std::make_unique<KestrelTest::FaultServer>();
        // arrange runs twice because the cases act at different stages. Removing a file must
        // happen before Install and Publish, while a replaced route must be set after Publish,
        // which would otherwise put its own back. The second removal touches just the local list,
        // which is not used again.
        test.arrange(*this, content);
        Install(content);
        Publish(*server, content);
        test.arrange(*this, content);
        Boot();
        ASSERT_TRUE(RunUntil([&] { return NetworkErrorActive(); })) << test.name;
        Tick(3);
        const auto reasons = FunnelReasons();
        ASSERT_EQ(reasons.size(), 1u) << test.name;
        EXPECT_THAT(reasons[0], HasSubstr(test.reason)) << test.name;
        EXPECT_FALSE(GameStarted()) << test.name;
        // Bad server data is an expected failure. It ends at the panel with a reason and must not
        // surface as an exception entry.
        EXPECT_TRUE(Logged(::Engine::LogType::Exception).empty()) << test.name;
    }
}

TEST_F(GameLaunchTest, FailuresWithARetryDialogShowTheNetworkErrorPanelBeforeTheGameStarts)
{
    struct Case
    {
        const char* name;
        std::function<void(GameLaunchTest&, const std::vector<ResourceFile>&)> arrange;
        const char* warning;
        GameLaunchStatus status;
    };
    // Each row names the step that breaks, the start of the warning it logs and the status at
    // which the launch stops. The index name is built when the row is run, so it uses the checksum
    // of the content just published.
    const Case cases[] = {
        {"the resource update info keeps failing",
         [](GameLaunchTest& t, const std::vector<ResourceFile>&)
         { t.server->Route("/Android/1.0.0/resourceupdateinfo.dat", KestrelTest::FaultRoute({}, 500)); },
         "[GameLaunch OnCheckResFailure] error message: [", S::VersionChecking},
        {"the remote index is missing",
         [](GameLaunchTest& t, const std::vector<ResourceFile>&)
         {
             t.server->Route("/Android/1.0.0/index_" + std::to_string(t.remoteIndexCrc) + ".dat",
                             KestrelTest::FaultRoute({}, 404));
         },
         "AssetManager failed to do update checking with error message [", S::CheckingAssetUpdate},
        {"a resource file is missing on every root",
         [](GameLaunchTest& t, const std::vector<ResourceFile>& content)
         { t.server->Route(ResourceRoute(content[0]), KestrelTest::FaultRoute({}, 404)); },
         "[GameLaunch OnUpdateSingleResourceFailure] Failed to update resource 'lua/scripts'.",
         S::DoingAssetFailed},
    };
    const auto content = SampleContent();
    // With nothing installed, the launch needs the index and the files from the server, so each of
    // the broken routes is really reached.
    Install({});
    for (const Case& test : cases)
    {
        Restart();
        Platform::AnalyticsSdk::Reset();
        server = std::make_unique<KestrelTest::FaultServer>();
        Publish(*server, content);
        // Runs after Publish, because each row replaces a route that Publish has set up.
        test.arrange(*this, content);
        Boot();
        ASSERT_TRUE(RunUntil([&] { return NetworkErrorActive(); })) << test.name;
        Tick(3);
        bool warned = false;
        for (const std::string& warning : Logged(::Engine::LogType::Warning))
        {
            // Just the start is compared, since the text after it holds the error message of the
            // failing request. One match among all warnings is enough.
            warned = warned || warning.starts_with(test.warning);
        }
        EXPECT_TRUE(warned) << test.name;
        EXPECT_FALSE(FunnelReasons().empty()) << test.name;
        EXPECT_EQ(launch->Status(), test.status) << test.name;
        EXPECT_FALSE(GameStarted()) << test.name;
    }
}

// Built-in resources load once per run and folder, so this sheet gets a test of its own.
TEST_F(GameLaunchTest, ALanguageGroupIdThatIsNotAnIntegerEndsAtTheNetworkErrorPanel)
{
    // The sheet is rewritten with the bad id before Boot(), since the launch reads the group id
    // from it. The content itself is in order, so the id is the only cause of the failure.
    languageGroupId = "one";
    WriteLanguageSheets();
    const auto content = SampleContent();
    Install(content);
    Publish(*server, content);
    Boot();
    ASSERT_TRUE(RunUntil([&] { return NetworkErrorActive(); }));
    const auto reasons = FunnelReasons();
    ASSERT_EQ(reasons.size(), 1u);
    EXPECT_THAT(reasons[0], HasSubstr("GroupId 'one' is not an integer"));
    EXPECT_FALSE(GameStarted());
}

TEST_F(GameLaunchTest, AScriptListThatFailsStopsTheLaunchWithAnExceptionEntryAndTheLoopGoesOn)
{
    auto content = SampleContent();
    // The list names a script that the resource does not contain. The bundle itself is intact and
    // passes the update, so the failure comes only when the scripts are loaded.
    content[0] =
        MakeResource("lua/scripts", 0,
                     {{"Assets/LuaScripts/list.txt", TextBytes("Assets/LuaScripts/Missing.lua.bytes\n")},
                      {"Assets/LuaScripts/Common/Main.lua.bytes", Encipher(kCommonMain)}});
    Install(content);
    Publish(*server, content);
    Boot();
    ASSERT_TRUE(RunUntil([&] { return !Logged(::Engine::LogType::Exception).empty(); }));
    // Ten more frames show that the loop carries on and that the failure is not raised again:
    // there must still be one entry.
    Tick(10);

    const auto exceptions = Logged(::Engine::LogType::Exception);
    ASSERT_EQ(exceptions.size(), 1u);
    EXPECT_THAT(exceptions[0], HasSubstr("Fail to load lua scripts. Inner error: '"));
    // The status stays at the step that failed, and End is never reached.
    EXPECT_EQ(launch->Status(), S::StartingUpLuaManager);
    EXPECT_FALSE(GameStarted());
    EXPECT_EQ(FunnelReasons().size(), 1u);
}

TEST_F(GameLaunchTest, ProgressIsClampedAndAFailedFileIsTakenOffOnce)
{
    SceneOptions options;
    options.isShowDebugButton = true;  // the launch waits after step 1, so the test drives it
    Boot(options);
    // The launch's own first event is let through and then cleared away, so the list holds just
    // what the test sends.
    Tick(6);
    progress.clear();
    // NaN needs handling of its own, because it is neither below 0 nor above 1 and would slip
    // through a plain clamp. It is reported as 0, as is -2, while 1.5 becomes 1.
    launch->SendProgressEvent(std::numeric_limits<float>::quiet_NaN(), false);
    launch->SendProgressEvent(1.5f, false);
    launch->SendProgressEvent(-2, false);
    launch->SendProgressEvent(0.25f, false);
    Tick(1);
    ASSERT_EQ(progress.size(), 4u);
    EXPECT_EQ(progress[0].value, 0);
    EXPECT_EQ(progress[1].value, 1);
    EXPECT_EQ(progress[2].value, 0);
    EXPECT_EQ(progress[3].value, 0.25f);

    // Nothing to update yet: each fraction is 0 / 0, which counts as 0.
    launch->OnUpdateSingleResourceProgress("a", 500);
    // The sizes are running totals per file, not increments. 800 replaces the 500 of "a", and with
    // 100 for "b" the sum is 900, not 1400.
    launch->OnUpdateSingleResourceProgress("a", 800);
    launch->OnUpdateSingleResourceProgress("b", 100);
    EXPECT_EQ(launch->CommonResourceGroupSizeDownloaded(), 900);
    // The failure takes off the whole 800 counted for "a", which leaves the 100 of "b".
    launch->OnUpdateSingleResourceFailure("a", "cut");
    EXPECT_EQ(launch->CommonResourceGroupSizeDownloaded(), 100);
    EXPECT_EQ(launch->Status(), S::DoingAssetFailed);
    // Nothing is counted for "a" any more, so a repeated failure must not subtract again; the sum
    // stays at 100 and cannot go negative.
    launch->OnUpdateSingleResourceFailure("a", "cut again");
    EXPECT_EQ(launch->CommonResourceGroupSizeDownloaded(), 100);
    // A new try for the file starts from nothing: 100 for "b" plus 300 for "a" makes 400.
    launch->OnUpdateSingleResourceProgress("a", 300);
    EXPECT_EQ(launch->CommonResourceGroupSizeDownloaded(), 400);
    Tick(1);
    for (const Progress& p : progress)
    {
        EXPECT_FALSE(std::isnan(p.value));
        EXPECT_TRUE(p.value >= 0 && p.value <= 1);
    }
    EXPECT_EQ(progress.back().status, S::DoingAssetFailed);
    // The bytes are taken off once, yet each failure is still reported with its own reason.
    EXPECT_THAT(FunnelReasons(), ElementsAre("cut", "cut again"));
    EXPECT_THAT(
        Logged(::Engine::LogType::Warning),
        ::testing::Contains("[GameLaunch OnUpdateSingleResourceFailure] Failed to update resource 'a'. "
                            "Error message: 'cut'."));
}

TEST_F(GameLaunchTest, ADebugServerLaunchWaitsForTheChoiceAndThenUsesTheChosenServer)
{
    const auto content = SampleContent();
    Install(content);
    // The files are published under /PreRelease alone, so the launch can succeed only if the
    // chosen name has been added to both the first server and the asset root.
    Publish(*server, content, VersionJson("1.0.0", "1.2.0", "7"), "/PreRelease");
    SceneOptions options;
    options.isShowDebugButton = true;
    Boot(options);
    // Sixty frames are 3 s of game time. The launch has to stay at its first step for all of it
    // and send no request, not even for the version file.
    Tick(60);
    EXPECT_THAT(FunnelIds(), ElementsAre(1));
    EXPECT_TRUE(server->Requests().empty());
    EXPECT_EQ(launch->Status(), S::Init);

    // The debug menu's choice: the server name goes onto the first server and every asset root.
    entry->UILaunch()->OnClickServer("PreRelease");
    ASSERT_TRUE(RunUntil([&] { return GameStarted(); }));
    EXPECT_EQ(entry->FirstServerUrl(), server->Url("") + "/PreRelease");
    EXPECT_EQ(RequestCount(*server, "/PreRelease/Android/version.json"), 1);
    // Step 1 is not reported again once the choice is made; the launch goes on from where it was
    // waiting.
    EXPECT_THAT(FunnelIds(), ElementsAre(1, 2, 3, 4, 5, 6));
}

TEST(DottedVersionTest, ComparesComponentsFromTheLeftWithMissingOnesLowest)
{
    // Dereferences the parse result at once, so it may be used only with text that is known to
    // parse.
    const auto v = [](const char* text) { return *DottedVersion::Parse(text); };
    EXPECT_LT(v("1.2"), v("1.2.0"));
    EXPECT_LT(v("1.2.0"), v("1.2.1"));
    // Components are compared as numbers: 9 is below 10, although as text "9" would sort after
    // "10". A leading zero makes no difference for the same reason, so "01.2" equals "1.2".
    EXPECT_LT(v("1.9.9.9"), v("1.10"));
    EXPECT_EQ(v("01.2"), v("1.2"));
    EXPECT_GT(v("2.0"), v("1.99.99.99"));
    // A version has two to four components made of digits alone. Empty parts, signs, letters and
    // spaces are refused, and so is a component too large for its integer type, as 99999999999 is.
    for (const char* bad :
         {"", "1", "1.", ".1", "1..2", "1.2.3.4.5", "1.-2", "1.2a", " 1.2", "1.2 ", "99999999999.1"})
    {
        EXPECT_FALSE(DottedVersion::Parse(bad)) << bad;
    }
}

}  // namespace
