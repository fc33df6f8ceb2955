// kestrel-host as a program: runs a scene for a few frames, and refuses bad command lines.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include "HostRun.h"
#include "kestrel/framework/core/CommandLine.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{

namespace fs = std::filesystem;

using HostTesting::RunHost;
using Result = HostTesting::HostRun;

// Each test gets an empty scratch folder, runs the real executable through RunHost and judges it
// by exit code and merged output alone. Nothing of the host runs inside the test process, so a
// crash there shows up as exit code -1 or another unexpected status.
class HostTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run at the same time apart. Tests within one
        // process share this path, which works because they run one after another.
        m_Root = fs::temp_directory_path() / ("kestrel-host-test-" + std::to_string(::getpid()));
        // A run that was killed may have left a folder under a reused id. Removing a path that
        // does not exist is no error.
        fs::remove_all(m_Root);
        fs::create_directories(m_Root);
    }

    void TearDown() override
    {
        // With an error_code, a failed removal does not throw, so leftover files cannot fail a
        // test that passed.
        std::error_code ignored;
        fs::remove_all(m_Root, ignored);
    }

    // Sets no frame limit, so callers append their own run options after a space. The single
    // quotes keep a path with spaces as one word in the shell that popen starts; a path must not
    // contain a single quote itself.
    std::string SampleArguments() const
    {
        const std::string fixtures = std::string(KESTREL_SOURCE_DIR) + "/tests/host/fixtures";
        return "--package '" + fixtures + "' --scene '" + fixtures + "/Heartbeat.json' --data '" +
               (m_Root / "data").string() + "' --cache '" + (m_Root / "cache").string() + "'";
    }

    fs::path m_Root;
};

TEST_F(HostTest, RunsASceneForSomeFramesAndPrintsASummary)
{
    const Result result = RunHost(SampleArguments() + " --frames 40 --fps 1000");
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_THAT(result.output, ::testing::HasSubstr("kestrel-host: scene \"Launch\""));
    EXPECT_THAT(result.output, ::testing::HasSubstr("kestrel-host: ran 40 frames"));
    // These counts describe the fixture scene Heartbeat.json: adding an object or component there
    // means changing them here.
    EXPECT_THAT(result.output,
                ::testing::HasSubstr("kestrel-host: objects alive: 3 game objects, 5 components"));
    // The number of plain log entries is left open, while a single warning already fails the test.
    EXPECT_THAT(result.output,
                ::testing::ContainsRegex("log entries: Log [0-9]+, Warning 0, Error 0, Assert 0, "
                                         "Exception 0"));
    EXPECT_THAT(result.output, ::testing::HasSubstr("boot heartbeat started on 'Boot'"));
    // SetUp creates only the parent folder, so both of these must come from the run itself.
    EXPECT_TRUE(fs::is_directory(m_Root / "data"));
    EXPECT_TRUE(fs::is_directory(m_Root / "cache"));
}

TEST_F(HostTest, RefusesBadCommandLinesAndBadScenes)
{
    // Well-formed JSON with an unknown component type, so the failure comes from the scene's
    // content, not from parsing. The temporary stream closes at the end of the statement, before
    // the host reads the file.
    std::ofstream(m_Root / "bad.json") << R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})";
    fs::create_directories(m_Root / "badpkg");
    std::ofstream(m_Root / "badpkg/deployment.json") << R"({"AccessKey": "secret-but-bad"})";
    struct Case
    {
        std::string arguments;
        int exitCode;
        const char* message;
    };
    // Status 2 means the command line was refused, 1 that a folder, setting or scene was. The file
    // x need not exist: those cases expect the complaint about the option or package instead.
    const Case cases[] = {
        {"", 2, "--scene is required"},
        {"--scene x --bogus 1", 2, "unknown option '--bogus'"},
        {"--scene x --fps 0", 2, "--fps needs a number from 1 to 1000"},
        {"--scene x --fps 30x", 2, "--fps needs a number"},
        {"--scene x --frames", 2, "--frames needs a value"},
        {"--scene x --frames 2 --seconds 1", 2, "not both"},
        {"--scene x --log loud", 2, "--log takes"},
        {"--scene '" + (m_Root / "missing.json").string() + "' --frames 1", 1, "Cannot open"},
        {"--scene '" + (m_Root / "bad.json").string() + "' --frames 1", 1, "unknown component type 'Nope'"},
        {"--scene x --package '" + (m_Root / "none").string() + "' --frames 1", 1, "is not a folder"},
        {"--scene x --package '" + (m_Root / "badpkg").string() + "' --frames 1", 1, "deployment.json: "},
    };
    for (const Case& test : cases)
    {
        const Result result = RunHost(test.arguments);
        EXPECT_EQ(result.exitCode, test.exitCode) << test.arguments << "\n" << result.output;
        EXPECT_THAT(result.output, ::testing::HasSubstr(test.message)) << test.arguments;
        // A deployment setting's value never reaches the output, not even a bad one.
        EXPECT_THAT(result.output, ::testing::Not(::testing::HasSubstr("secret-but-bad"))) << test.arguments;
    }
    // Help needs no scene, although an empty command line is refused with 2.
    EXPECT_EQ(RunHost("--help").exitCode, 0);
}

TEST_F(HostTest, ACommandLineErrorIsOneLineAndAHint)
{
    const Result bad = RunHost("--scene x --bogus 1");
    EXPECT_EQ(bad.exitCode, 2);
    // Comparing the whole output, not a part, proves that nothing else is printed.
    EXPECT_EQ(bad.output, "kestrel-host: unknown option '--bogus'\nTry 'kestrel-host --help'.\n");
    // After a bare "--" the word --frames counts as a plain argument, hence "unknown argument" and
    // not "unknown option".
    EXPECT_EQ(RunHost("--scene x -- --frames 1").output,
              "kestrel-host: unknown argument '--frames'\nTry 'kestrel-host --help'.\n");

    const Result help = RunHost("--help");
    EXPECT_THAT(help.output, ::testing::StartsWith("usage: kestrel-host --scene FILE"));
    // Scripts and CI tell the endings apart by status: each is listed.
    for (const char* status :
         {"\n  0  the run ended as asked", "\n  1  the folders", "\n  2  a bad command line",
          "\n  3  with --quit-after-start", "\n  4  the launch stopped at the network-error panel",
          "\n  5  the launch stopped at the force-update panel", "--keep-running"})
    {
        EXPECT_THAT(help.output, ::testing::HasSubstr(status));
    }
    const Result version = RunHost("--version");
    EXPECT_EQ(version.exitCode, 0);
    // The expected number comes from the project's own function, so a version bump needs no edit
    // here.
    EXPECT_EQ(version.output,
              std::string("kestrel-host ") + VEX::Kestrel::Core::CommandLine::ProjectVersion() + "\n");
}

TEST_F(HostTest, ValuesMayFollowAnEqualsSign)
{
    // The joined form must give the same result as the spaced one: --frames=3 runs 3 frames. The
    // summary is still printed with --log=none.
    const Result result = RunHost(SampleArguments() + " --frames=3 --fps=1000 --log=none");
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_THAT(result.output, ::testing::HasSubstr("kestrel-host: ran 3 frames"));
}

}  // namespace
