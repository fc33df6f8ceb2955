// kestrel-host booting the packed sample deployment against the development server: the launch
// runs to the Lua game's start, and a second run on the same device downloads nothing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "HostRun.h"
#include "devserver/Server.h"
#include "pack/Packer.h"

namespace
{

namespace fs = std::filesystem;
using ::testing::ContainsRegex;
using ::testing::HasSubstr;

using HostTesting::HostRun;
using HostTesting::RunHost;

class HostLaunchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Root = fs::temp_directory_path() / ("kestrel-host-launch-" + std::to_string(::getpid()));
        fs::remove_all(m_Root);
        fs::create_directories(m_Root / "server");
    }

    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(m_Root, ignored);
    }

    std::string HostArguments() const
    {
        return "--package '" + (m_Root / "app").string() + "' --scene '" + (m_Root / "app/scenes/Launch.json").string() +
               "' --data '" + (m_Root / "data").string() + "' --cache '" + (m_Root / "cache").string() +
               "' --fps 200 --seconds 60 --quit-after-start 10 --log warnings";
    }

    fs::path m_Root;
};

TEST_F(HostLaunchTest, BootsThePackedSampleToTheGamesStartAndASecondRunDownloadsNothing)
{
    DevServer::ServerOptions options;
    options.root = (m_Root / "server").string();
    DevServer::Server server(options);
    server.Start();

    Pack::PackRequest request;
    request.source = fs::path(KESTREL_SOURCE_DIR) / "samples/deployment";
    request.appOut = m_Root / "app";
    request.serverOut = m_Root / "server";
    request.serverUrls = {server.BaseUrl()};
    request.gameServerHost = "127.0.0.1";
    request.gameServerPort = server.TcpPort();
    const Pack::PackResult packed = Pack::Packer::Pack(request);
    DevServer::Server::LoadSettingsFile((m_Root / "app/deployment.json").string());
    size_t toDownload = 0;
    for (const Pack::PackedResource& resource : packed.resources)
    {
        toDownload += resource.installer ? 0 : 1;
    }

    const HostRun first = RunHost(HostArguments());
    EXPECT_EQ(first.exitCode, 0) << first.output;
    EXPECT_THAT(first.output, HasSubstr("kestrel-host: launch Init 0.00"));
    EXPECT_THAT(first.output, HasSubstr("kestrel-host: game started"));
    EXPECT_THAT(first.output, HasSubstr("kestrel-host: launch reached End (game started)"));
    EXPECT_THAT(first.output, ContainsRegex("launch downloaded " + std::to_string(toDownload) + " files \\([1-9][0-9]* bytes\\)"));
    EXPECT_THAT(first.output, ContainsRegex("Error 0, Assert 0, Exception 0"));

    const HostRun second = RunHost(HostArguments());
    EXPECT_EQ(second.exitCode, 0) << second.output;
    EXPECT_THAT(second.output, HasSubstr("kestrel-host: game started"));
    EXPECT_THAT(second.output, HasSubstr("kestrel-host: launch downloaded 0 files (0 bytes)"));
    server.Stop();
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
