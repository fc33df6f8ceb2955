// kestrel-host booting the packed sample when the update server stands in the launch's way: a
// forced app version, a resource file cut short on the first update root, a version file that
// never arrives and a server that is not running; a panel that waits for a person ends the run
// with its own exit status.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "HostLaunchFixture.h"
#include "HostRun.h"

namespace
{

namespace fs = std::filesystem;
using ::testing::ContainsRegex;
using ::testing::HasSubstr;
using ::testing::Not;

using HostTesting::DevServerRequestLog;
using HostTesting::HostRun;
using HostTesting::RunHost;

// The host answers as an Android device, so the version file is the Android one.
constexpr const char* kVersionFile = "Android/version.json";
// Lines of the activation probes on the two panels (Heartbeat logs them at Log level).
constexpr const char* kForcePanelShown = "force-update panel started on 'UI/ForceUpdate'";
constexpr const char* kErrorPanelShown = "network-error panel started on 'UI/NetworkError'";
constexpr const char* kGameStarted = "kestrel-host: game started";
constexpr const char* kWaitsAtErrorPanel =
    "kestrel-host: the launch waits for a person at the network-error panel";
constexpr int kExitNetworkErrorPanel = 4;
constexpr int kExitForceUpdatePanel = 5;

class HostLaunchFaultsTest : public HostTesting::HostLaunchFixture
{
protected:
    // The panels are plain scene objects that the launch activates; a probe on each makes that
    // visible in the host's log.
    void AddPanelProbes() const
    {
        AddActivationProbe("UI/ForceUpdate", "force-update panel");
        AddActivationProbe("UI/NetworkError", "network-error panel");
    }

    std::string AppVersion() const
    {
        return ReadJson(AppFolder() / "deployment.json")["AppVersion"].GetString();
    }

    void SetForcedVersion(const std::string& forced) const
    {
        EditJson(ServerFolder() / kVersionFile, [&](rapidjson::Document& info)
                 { info["ForceUpgradeAppVersion"].SetString(forced.c_str(), info.GetAllocator()); });
    }
};

TEST_F(HostLaunchFaultsTest, TheForceUpdatePanelStopsTheLaunchWhenTheAppIsAtOrBelowTheForcedVersion)
{
    DevServerRequestLog requests;
    DevServer::Server& server = StartServer(&requests);
    PackSample({server.BaseUrl()});
    AddPanelProbes();
    ASSERT_EQ(AppVersion(), "1.0.0") << "the cases are written against the sample's app version";

    struct Case
    {
        const char* forced;
        bool panel;
    };
    const Case cases[] = {
        {"1.0.1", true},
        {"1.0.0", true},
        // A missing component is lower than any present one: the app's 1.0.0 is above 1.0.
        {"1.0", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string("forced version ") + c.forced);
        SetForcedVersion(c.forced);
        requests.Clear();
        // The panel comes right after the first answer; two seconds leave room for a launch that
        // wrongly went on to show itself.
        const std::string runOptions = c.panel ? "--fps 200 --seconds 2 --quit-after-start 10 --log all"
                                               : std::string(kRunToStart) + " --log all";
        const HostRun run = RunHost(HostArguments(runOptions, std::string("forced-") + c.forced));

        EXPECT_THAT(run.output, Not(HasSubstr(kErrorPanelShown)));
        EXPECT_THAT(run.output, HasSubstr("Error 0, Assert 0, Exception 0"));
        if (c.panel)
        {
            EXPECT_EQ(run.exitCode, kExitForceUpdatePanel) << run.output;
            EXPECT_THAT(run.output, HasSubstr(kForcePanelShown));
            EXPECT_THAT(run.output,
                        HasSubstr("kestrel-host: the launch waits for a person at the force-update panel\n"));
            EXPECT_THAT(run.output, Not(HasSubstr(kGameStarted)));
            EXPECT_THAT(run.output, HasSubstr("kestrel-host: launch reached VersionChecking\n"));
            // Nothing after the version file: no resource info, no index, no resource file.
            EXPECT_EQ(requests.Text(), "http GET /" + std::string(kVersionFile) + " 200\n");
        }
        else
        {
            EXPECT_EQ(run.exitCode, 0) << run.output;
            EXPECT_THAT(run.output, Not(HasSubstr(kForcePanelShown)));
            EXPECT_THAT(run.output, HasSubstr(kGameStarted));
        }
    }
}

TEST_F(HostLaunchFaultsTest, AResourceFileCutOnTheFirstRootIsServedByTheSecond)
{
    DevServerRequestLog firstRequests;
    DevServerRequestLog secondRequests;
    DevServer::Server& first = StartServer(&firstRequests);
    DevServer::Server& second = StartServer(&secondRequests);
    const Pack::PackResult packed = PackSample({first.BaseUrl(), second.BaseUrl()});
    const std::vector<Pack::PackedResource> downloaded = Downloaded(packed);
    ASSERT_FALSE(downloaded.empty());
    int64_t downloadedBytes = 0;
    for (const Pack::PackedResource& resource : downloaded)
    {
        downloadedBytes += resource.size;
    }

    // The largest download, cut after a quarter of it on every answer of the first root: even if
    // each attempt resumed from the last, its three attempts could not finish the file there.
    const Pack::PackedResource target = *std::max_element(
        downloaded.begin(), downloaded.end(),
        [](const Pack::PackedResource& a, const Pack::PackedResource& b) { return a.size < b.size; });
    ASSERT_GE(target.size, 8);
    const std::string file = ServerFilePath(packed, target);
    DevServer::FileFault cut;
    cut.cutAfter = static_cast<size_t>(target.size / 4);
    first.Files().SetFileFault(file, cut);

    const HostRun run = RunHost(HostArguments(std::string(kRunToStart) + " --log warnings"));
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_THAT(run.output, HasSubstr(kGameStarted));
    EXPECT_THAT(run.output, HasSubstr("kestrel-host: launch downloaded " + std::to_string(downloaded.size()) +
                                      " files (" + std::to_string(downloadedBytes) + " bytes)"));
    // The cut attempts are the updater's own retries: no file failure reaches the launch.
    EXPECT_THAT(run.output, Not(HasSubstr("DoingAssetFailed")));
    EXPECT_THAT(run.output, HasSubstr("Warning 0, Error 0, Assert 0, Exception 0"));

    // One attempt and the default two retries on the first root, then one on the second, which
    // serves nothing else.
    EXPECT_EQ(firstRequests.Gets("/" + file).size(), 3u) << firstRequests.Text();
    ASSERT_EQ(secondRequests.Gets("/" + file).size(), 1u) << secondRequests.Text();
    EXPECT_THAT(secondRequests.Text(), ContainsRegex("^http GET /" + file + " 20[06]\n$"));
    // The device keeps the file whole, byte for byte the server's.
    EXPECT_EQ(ReadFile(Root() / "device/data/Resources" / (target.path + ".dat")),
              ReadFile(ServerFolder() / file));
}

TEST_F(HostLaunchFaultsTest,
       AVersionFileThatKeepsFailingEndsAtTheNetworkErrorPanelAfterThreeTriesASecondApart)
{
    DevServerRequestLog requests;
    DevServer::Server& server = StartServer(&requests);
    PackSample({server.BaseUrl()});
    AddPanelProbes();

    struct Case
    {
        const char* name;
        bool missing;               // removed from the folder: 404
        size_t cutAfter;            // else: answered this far, then the connection closes
        const char* reasonPattern;  // the request's error text, as the failure logs it
        const char* funnelPattern;  // the same text as funnel step 99 reports it
    };
    const Case cases[] = {
        {"missing", true, 0, "error message: \\[HTTP/1\\.1 404 Not Found\\]\\.",
         "HTTP/1\\.1 404 Not Found\n"},
        {"cut", false, 10, "error message: \\[[^]\n]+\\]\\.", "[^\n]+\n"},
    };
    const std::string versionFile = (ServerFolder() / kVersionFile).string();
    const std::string versionBackup = versionFile + ".whole";
    fs::copy_file(versionFile, versionBackup);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        fs::copy_file(versionBackup, versionFile, fs::copy_options::overwrite_existing);
        server.Files().ClearFileFaults();
        if (c.missing)
        {
            fs::remove(versionFile);
        }
        else
        {
            DevServer::FileFault cut;
            cut.cutAfter = c.cutAfter;
            server.Files().SetFileFault(kVersionFile, cut);
        }
        requests.Clear();
        // The host's frames advance by the real time between them, so the two waits take two real
        // seconds; the third try comes soon after, and a fourth would show before the run ends.
        const HostRun run = RunHost(HostArguments("--fps 200 --seconds 4 --quit-after-start 10 --log all",
                                                  std::string("failing-") + c.name));

        EXPECT_EQ(run.exitCode, kExitNetworkErrorPanel) << run.output;
        EXPECT_THAT(run.output, HasSubstr(kWaitsAtErrorPanel));
        EXPECT_THAT(run.output, HasSubstr("version check: max retry times have reached"));
        EXPECT_THAT(run.output,
                    ContainsRegex(std::string("\\[GameLaunch OnCheckVersionFailure\\] ") + c.reasonPattern));
        EXPECT_THAT(run.output, HasSubstr(kErrorPanelShown));
        EXPECT_THAT(run.output, Not(HasSubstr(kForcePanelShown)));
        EXPECT_THAT(run.output, Not(HasSubstr(kGameStarted)));
        EXPECT_THAT(run.output, HasSubstr("kestrel-host: launch reached VersionChecking\n"));
        EXPECT_THAT(run.output, HasSubstr("Warning 2, Error 0, Assert 0, Exception 0"));
        // Funnel step 1 went out at the start and step 99 with the failure's reason at the end.
        EXPECT_THAT(run.output, HasSubstr("kestrel-host: launch funnel 1\n"));
        EXPECT_THAT(run.output,
                    ContainsRegex(std::string("kestrel-host: launch funnel 99 ") + c.funnelPattern));

        const std::vector<DevServerRequestLog::Line> tries = requests.Gets("/" + std::string(kVersionFile));
        ASSERT_EQ(tries.size(), 3u) << requests.Text();
        for (size_t i = 1; i < tries.size(); ++i)
        {
            // A second of frame time, less at most one frame, plus a few frames and the request.
            const double gap = std::chrono::duration<double>(tries[i].at - tries[i - 1].at).count();
            EXPECT_GE(gap, 0.95) << "between tries " << i << " and " << i + 1;
            EXPECT_LE(gap, 1.75) << "between tries " << i << " and " << i + 1;
        }
        // The launch asked for nothing else.
        const std::string all = requests.Text();
        EXPECT_EQ(static_cast<size_t>(std::count(all.begin(), all.end(), '\n')), tries.size()) << all;
    }
}

// With no server the version check's three tries fail at once, a second apart: the run ends at the
// network-error panel, long before its own limit; asked to keep running, it plays on to its limit
// and still says where the launch stopped.
TEST_F(HostLaunchFaultsTest, AStoppedServerEndsTheRunAtTheNetworkErrorPanelUnlessAskedToKeepRunning)
{
    DevServer::Server& server = StartServer();
    PackSample({server.BaseUrl()});
    AddPanelProbes();
    server.Stop();

    const HostRun stopped = RunHost(HostArguments("--fps 200 --seconds 60 --quit-after-start 10", "stopped"));
    EXPECT_EQ(stopped.exitCode, kExitNetworkErrorPanel) << stopped.output;
    EXPECT_THAT(stopped.output, HasSubstr(kWaitsAtErrorPanel + std::string("\n")));
    EXPECT_THAT(stopped.output, HasSubstr("kestrel-host: stopped at the network-error panel (exit 4)\n"));
    EXPECT_THAT(stopped.output, HasSubstr("kestrel-host: launch reached VersionChecking\n"));
    EXPECT_THAT(stopped.output, Not(HasSubstr(kGameStarted)));

    const HostRun kept = RunHost(HostArguments("--fps 200 --frames 1000 --keep-running", "kept"));
    EXPECT_EQ(kept.exitCode, kExitNetworkErrorPanel) << kept.output;
    EXPECT_THAT(kept.output, HasSubstr(kWaitsAtErrorPanel + std::string(" (--keep-running: going on)\n")));
    EXPECT_THAT(kept.output, HasSubstr("kestrel-host: ran 1000 frames"));
}

TEST_F(HostLaunchFaultsTest, ALoginReplyThatFailsItsCheckEndsTheLoginAfterTheReceiveTimeout)
{
    DevServer::Server& server = StartServer();
    server.Tcp().SetFaultPlan(DevServer::TcpFault{DevServer::TcpFault::Kind::CorruptFrame}, 1);
    PackSample({server.BaseUrl()});
    // The game's ten seconds of waiting at 200 frames a second, and frames to spare.
    const HostRun run =
        RunHost(HostArguments("--fps 200 --seconds 60 --quit-after-start 2400 --log warnings"));
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_THAT(run.output, HasSubstr("GameMain: game server message 99999"));
    EXPECT_THAT(run.output, HasSubstr("GameMain: no login reply within 10000 ms: giving up the login"));
    EXPECT_THAT(run.output, HasSubstr("GameMain: running"));
}

}  // namespace
