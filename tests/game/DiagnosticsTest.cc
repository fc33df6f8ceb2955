// Tests of the diagnostics: the log file collector, the error report to Lua, the safe-area offset.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "../shell/ShellTest.h"
#include "../support/TempDir.h"
#include "engine/Application.h"
#include "framework/core/Exceptions.h"
#include "game/LogCollectorWriteToFile.h"

namespace
{

using KTOV_Lumen::Slot::LogCollectorWriteToFile;
using VEX::Kestrel::Engine::LogEntry;
using ::Engine::LogType;

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class LogFileTest : public ShellTest::ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        ::Engine::Application::SetTemporaryCachePath(cache.Path());
    }

    std::string LogFile() const { return cache.Path() + "/Logs/GameLog.txt"; }

    KestrelTest::TempDir cache;
};

TEST_F(LogFileTest, WritesInBatchesOfMoreThanTwenty)
{
    LogCollectorWriteToFile collector;
    EXPECT_EQ(collector.LogFilePath(), LogFile());
    for (int i = 0; i < 20; ++i)
    {
        collector.OnReceiveLogEntry(LogEntry{"m" + std::to_string(i), "", LogType::Log});
    }
    EXPECT_EQ(ReadAll(LogFile()), "") << "twenty entries wait for the quit";
    collector.OnReceiveLogEntry(LogEntry{"m20", "", LogType::Log});
    std::string expected;
    for (int i = 0; i <= 20; ++i)
    {
        expected += "[Log]m" + std::to_string(i) + "\n";
    }
    EXPECT_EQ(ReadAll(LogFile()), expected);
}

TEST_F(LogFileTest, EveryTypeButLogCarriesItsStackTrace)
{
    LogCollectorWriteToFile collector;
    const struct
    {
        LogType type;
        const char* block;
    } cases[] = {
        {LogType::Log, "[Log]text\n"},
        {LogType::Warning, "[Warning]text\ntrace line\n"},
        {LogType::Error, "[Error]text\ntrace line\n"},
        {LogType::Assert, "[Assert]text\ntrace line\n"},
        {LogType::Exception, "[Exception]text\ntrace line\n"},
    };
    std::string expected;
    for (const auto& c : cases)
    {
        collector.OnReceiveLogEntry(LogEntry{"text", "trace line", c.type});
        expected += c.block;
    }
    collector.ForceWrite();
    EXPECT_EQ(ReadAll(LogFile()), expected);
    collector.ForceWrite();
    EXPECT_EQ(ReadAll(LogFile()), expected) << "an empty queue writes nothing";
}

TEST_F(LogFileTest, ANewRunStartsAnEmptyFile)
{
    {
        LogCollectorWriteToFile first;
        first.OnReceiveLogEntry(LogEntry{"old run", "", LogType::Log});
        first.ForceWrite();
    }
    ASSERT_FALSE(ReadAll(LogFile()).empty());
    LogCollectorWriteToFile second;
    EXPECT_EQ(ReadAll(LogFile()), "");
}

TEST_F(LogFileTest, AFailedWriteRaisesAndDoesNotKeepGrowingTheQueue)
{
    LogCollectorWriteToFile collector;
    std::filesystem::remove_all(cache.Path() + "/Logs");
    // A folder where the file was: every append fails.
    std::filesystem::create_directories(LogFile());
    collector.OnReceiveLogEntry(LogEntry{"lost", "", LogType::Log});
    EXPECT_THROW(collector.ForceWrite(), VEX::Kestrel::Core::IOException);
    std::filesystem::remove(LogFile());
    collector.OnReceiveLogEntry(LogEntry{"kept", "", LogType::Log});
    collector.ForceWrite();
    EXPECT_EQ(ReadAll(LogFile()), "[Log]kept\n");
}

}  // namespace
