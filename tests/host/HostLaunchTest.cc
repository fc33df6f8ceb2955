// kestrel-host booting the packed sample deployment against the development server: the launch
// runs to the Lua game's start, and a second run on the same device downloads nothing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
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

// The sample game reads its asset table by the generated property names; a probe added to its
// start reads the host's constants and the conversions, as game scripts do.
TEST_F(HostLaunchTest, TheBootedGameReadsTheLuaSurfaceOfTheHostTablesAndConversions)
{
    const fs::path source = CopySample();
    const fs::path gameMain = source / "scripts/GameMain.lua";
    std::string script = ReadFile(gameMain);
    const std::string tail = "return GameMain\n";
    ASSERT_TRUE(script.ends_with(tail));
    script.insert(
        script.size() - tail.size(),
        "local sampleStart = GameMain.Start\n"
        "function GameMain.Start()\n"
        "  sampleStart()\n"
        "  local info = CS.DataUtils.HttpGetInfo('a=1&b=two')\n"
        "  Main.Log('probe: ' .. CS.LuaManager.LuaScriptsFolder .. ' a=' .. info.a .. ' b=' .. info.b ..\n"
        "           ' [' .. CS.DataUtils.BytesToString('\\u{3000}abc\\u{A0}') .. ']')\n"
        "end\n\n");
    std::ofstream(gameMain, std::ios::binary | std::ios::trunc) << script;

    DevServer::Server& server = StartServer();
    PackSample({server.BaseUrl()}, source);
    const HostRun run = RunHost(HostArguments(std::string(kRunToStart) + " --log warnings"));
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_THAT(run.output, HasSubstr("probe: Assets/LuaScripts a=1 b=two [abc]"));
    EXPECT_THAT(run.output, HasSubstr("GameMain: asset_conf row 1: Assets/Lang/en/Welcome.txt"));
    EXPECT_THAT(run.output, ContainsRegex("Error 0, Assert 0, Exception 0"));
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
