// kestrel-host as a program: runs the sample scene for a few frames, and refuses bad command lines.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{

namespace fs = std::filesystem;

struct Result
{
    int exitCode = -1;
    std::string output;  // stdout and stderr together
};

class HostTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Root = fs::temp_directory_path() / ("kestrel-host-test-" + std::to_string(::getpid()));
        fs::remove_all(m_Root);
        fs::create_directories(m_Root);
    }

    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(m_Root, ignored);
    }

    Result RunHost(const std::string& arguments)
    {
        const std::string command = std::string("'") + KESTREL_HOST_EXE + "' " + arguments + " 2>&1";
        Result result;
        FILE* pipe = ::popen(command.c_str(), "r");
        if (!pipe)
        {
            return result;
        }
        char buffer[4096];
        size_t read;
        while ((read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        {
            result.output.append(buffer, read);
        }
        const int status = ::pclose(pipe);
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return result;
    }

    std::string SampleArguments() const
    {
        const std::string sample = std::string(KESTREL_SOURCE_DIR) + "/samples/deployment";
        return "--package '" + sample + "' --scene '" + sample + "/scenes/Launch.json' --data '" +
               (m_Root / "data").string() + "' --cache '" + (m_Root / "cache").string() + "'";
    }

    fs::path m_Root;
};

TEST_F(HostTest, RunsTheSampleSceneForSomeFramesAndPrintsASummary)
{
    const Result result = RunHost(SampleArguments() + " --frames 40 --fps 1000");
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_THAT(result.output, ::testing::HasSubstr("kestrel-host: scene \"Launch\""));
    EXPECT_THAT(result.output, ::testing::HasSubstr("kestrel-host: ran 40 frames"));
    EXPECT_THAT(result.output,
                ::testing::HasSubstr("kestrel-host: objects alive: 3 game objects, 5 components"));
    EXPECT_THAT(result.output,
                ::testing::ContainsRegex("log entries: Log [0-9]+, Warning 0, Error 0, Assert 0, "
                                         "Exception 0"));
    EXPECT_THAT(result.output, ::testing::HasSubstr("boot heartbeat started on 'Boot'"));
    EXPECT_TRUE(fs::is_directory(m_Root / "data"));
    EXPECT_TRUE(fs::is_directory(m_Root / "cache"));
}

TEST_F(HostTest, RefusesBadCommandLinesAndBadScenes)
{
    std::ofstream(m_Root / "bad.json") << R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})";
    struct Case
    {
        std::string arguments;
        int exitCode;
        const char* message;
    };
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
    };
    for (const Case& test : cases)
    {
        const Result result = RunHost(test.arguments);
        EXPECT_EQ(result.exitCode, test.exitCode) << test.arguments << "\n" << result.output;
        EXPECT_THAT(result.output, ::testing::HasSubstr(test.message)) << test.arguments;
    }
    EXPECT_EQ(RunHost("--help").exitCode, 0);
}

}  // namespace
