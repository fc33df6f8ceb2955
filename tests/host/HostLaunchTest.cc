// kestrel-host booting the packed sample deployment against the development server: the launch
// runs to the Lua game's start, and a second run on the same device downloads nothing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "HostLaunchFixture.h"
#include "HostRun.h"

namespace
{

namespace fs = std::filesystem;
using ::testing::ContainsRegex;
using ::testing::HasSubstr;

using HostTesting::HostRun;
using HostTesting::RunHost;

class HostLaunchTest : public HostTesting::HostLaunchFixture
{
};

TEST_F(HostLaunchTest, BootsThePackedSampleToTheGamesStartAndASecondRunDownloadsNothing)
{
    DevServer::Server& server = StartServer();
    const Pack::PackResult packed = PackSample({server.BaseUrl()});
    const size_t toDownload = Downloaded(packed).size();
    const std::string arguments = HostArguments(std::string(kRunToStart) + " --log warnings");

    const HostRun first = RunHost(arguments);
    EXPECT_EQ(first.exitCode, 0) << first.output;
    EXPECT_THAT(first.output, HasSubstr("kestrel-host: launch Init 0.00"));
    EXPECT_THAT(first.output, HasSubstr("kestrel-host: game started"));
    EXPECT_THAT(first.output, HasSubstr("kestrel-host: launch reached End (game started)"));
    EXPECT_THAT(first.output, ContainsRegex("launch downloaded " + std::to_string(toDownload) +
                                            " files \\([1-9][0-9]* bytes\\)"));
    EXPECT_THAT(first.output, ContainsRegex("Error 0, Assert 0, Exception 0"));

    const HostRun second = RunHost(arguments);
    EXPECT_EQ(second.exitCode, 0) << second.output;
    EXPECT_THAT(second.output, HasSubstr("kestrel-host: game started"));
    EXPECT_THAT(second.output, HasSubstr("kestrel-host: launch downloaded 0 files (0 bytes)"));
}

TEST_F(HostLaunchTest, ARunThatEndsBeforeTheGameStartsExitsWithThree)
{
    // A scene without a launch: the run ends at its frame limit before any game starts.
    const std::string scene = (fs::path(KESTREL_SOURCE_DIR) / "tests/host/fixtures/Heartbeat.json").string();
    const HostRun run = RunHost("--scene '" + scene + "' --frames 5 --quit-after-start 1 --log none");
    EXPECT_EQ(run.exitCode, 3) << run.output;
    EXPECT_THAT(run.output, HasSubstr("kestrel-host: the game did not start"));
}

}  // namespace
