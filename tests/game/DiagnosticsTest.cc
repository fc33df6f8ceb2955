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

#include "StartedLuaGame.h"
#include "game/ErrorTriggerSimpleDialog.h"

namespace
{

using KTOV_Lumen::Slot::ErrorTriggerSimpleDialog;

constexpr const char* kTracingGameMain =
    "GameMain = {}\n"
    "function GameMain.Start() end\n"
    "function GameMain.TraceError(message, trace) reported = message .. '|' .. trace end\n"
    "return GameMain\n";

class ErrorReportTest : public ShellTest::ShellFixture
{
};

TEST_F(ErrorReportTest, TextsBecomeOneLineLuaLiterals)
{
    const struct
    {
        const char* text;
        const char* prepared;
    } cases[] = {
        {"say \"hi\"", "say 'hi'"},
        {"a\tb", "a b"},
        {"a  \t  b", "a b"},
        {"C:\\path", "C:\\\\path"},
        {"line 1\r\nline 2", "line 1\\nline 2"},
        {"\\n", "\\\\n"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(ErrorTriggerSimpleDialog::PrepareForLuaLiteral(c.text), c.prepared) << c.text;
    }
}

TEST_F(ErrorReportTest, ReachesGameMainTraceErrorOnceTheGameRuns)
{
    GameTest::StartedLuaGame game(kTracingGameMain);
    ErrorTriggerSimpleDialog reporter;
    reporter.TraceErrorReport("bad \"value\"\tin\\file\nsecond line", "at a\r\nat b");
    EXPECT_EQ(game.Eval("return reported"), "bad 'value' in\\file\nsecond line|at a\nat b")
        << "the Lua function gets the texts back through the literal, quotes made single";
    // A text built to break out of the literal stays inside it.
    reporter.TraceErrorReport("\") os.exit(1) --", "");
    EXPECT_EQ(game.Eval("return reported"), "') os.exit(1) --|");
}

TEST_F(ErrorReportTest, DropsReportsBeforeTheGameStarts)
{
    GameTest::StartedLuaGame game(kTracingGameMain, /*start=*/false);
    ErrorTriggerSimpleDialog reporter;
    reporter.TraceErrorReport("early", "");
    EXPECT_EQ(game.Eval("return tostring(reported)"), "nil");
}

TEST_F(ErrorReportTest, ErrorsWithoutACompositionRootMarkNothing)
{
    ErrorTriggerSimpleDialog reporter;
    reporter.OnReceiveLogEntry(LogEntry{"boom", "", LogType::Error});
    EXPECT_FALSE(reporter.m_HasTriggtered);
}

}  // namespace

#include "engine/Screen.h"
#include "game/ReporterHelper.h"
#include "platform/JavaBridge.h"

namespace
{

class ReporterHelperTest : public ShellTest::ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        ReporterHelper::SafeAreaOffsetY = -1;
        ::Engine::Screen::SetSize(1080, 2340);
    }
    void TearDown() override
    {
        Platform::JavaBridge::Reset();
        ::Engine::Screen::Reset();
        ::Engine::Application::SetPlatformName("Android");
        ReporterHelper::SafeAreaOffsetY = -1;
        ShellFixture::TearDown();
    }

    static void InstallNotch(bool hasNotch)
    {
        Platform::JavaBridge::InstallStatic("com/qm/notchscreenfit/NotchScreenHelper", "hasNotch",
                                            Platform::JavaType::Boolean,
                                            [hasNotch](const std::vector<Platform::JavaValue>&) {
                                                return Platform::JavaValue(hasNotch);
                                            });
    }
};

TEST_F(ReporterHelperTest, OffsetsFollowTheSafeAreaAndTheNotch)
{
    const struct
    {
        const char* platform;
        bool notch;
        float safeY;
        int offset;
    } cases[] = {
        {"Android", true, 0, 80},    // notched, safe area reported from the top edge
        {"Android", true, 96, 96},   // notched with a real safe area
        {"Android", false, 0, 0},
        {"IPhonePlayer", false, 132, 132},
    };
    for (const auto& c : cases)
    {
        ReporterHelper::SafeAreaOffsetY = -1;
        ::Engine::Application::SetPlatformName(c.platform);
        Platform::JavaBridge::Reset();
        if (std::string(c.platform) == "Android")
        {
            InstallNotch(c.notch);
        }
        ::Engine::Screen::SetSafeArea(::Engine::Rect{0, c.safeY, 1080, 2340 - c.safeY});
        EXPECT_EQ(ReporterHelper::GetScreenOffsetY(), c.offset) << c.platform << " " << c.safeY;
        EXPECT_EQ(ReporterHelper::GetScreenHeight(), 2340 - c.offset) << c.platform << " " << c.safeY;
    }
}

TEST_F(ReporterHelperTest, TheOffsetIsComputedOnce)
{
    InstallNotch(true);
    ::Engine::Screen::SetSafeArea(::Engine::Rect{0, 0, 1080, 2340});
    EXPECT_EQ(ReporterHelper::GetScreenOffsetY(), 80);
    ::Engine::Screen::SetSafeArea(::Engine::Rect{0, 50, 1080, 2290});
    EXPECT_EQ(ReporterHelper::GetScreenOffsetY(), 80);
    EXPECT_EQ(Platform::JavaBridge::Calls().size(), 1u);
}

}  // namespace
