// Tests of the diagnostics: the log file collector, the error report to Lua, the safe-area offset.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "kestrel/engine/device/Application.h"
#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/game/LogCollectorWriteToFile.h"
#include "support/ShellTest.h"
#include "support/TempDir.h"

namespace
{

using ::Engine::LogType;
using KTOV_Lumen::Slot::LogCollectorWriteToFile;
using VEX::Kestrel::Engine::LogEntry;

// Binary mode keeps the line ends as written, so sizes and texts compare byte for byte. A file
// that cannot be opened reads as an empty string, the same as an empty file.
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
        // The base set-up runs first, then the cache path is changed. It has to be in place before
        // a test makes a collector, which settles its file path when it is built.
        ShellFixture::SetUp();
        ::Engine::Application::SetTemporaryCachePath(cache.Path());
    }

    std::string LogFile() const { return cache.Path() + "/Logs/GameLog.txt"; }

    KestrelTest::TempDir cache;
};

TEST_F(LogFileTest, WritesInBatchesOfMoreThanTwentyAndAtOnceOnErrors)
{
    LogCollectorWriteToFile collector;
    EXPECT_EQ(collector.LogFilePath(), LogFile());
    // The batch goes out when more than 20 entries wait. These 20 only fill the queue and the file
    // stays empty.
    for (int i = 0; i < 20; ++i)
    {
        collector.OnReceiveLogEntry(LogEntry{"m" + std::to_string(i), "", LogType::Warning});
    }
    EXPECT_EQ(ReadAll(LogFile()), "") << "twenty entries wait for the quit";
    // The 21st entry crosses the limit and takes the twenty before it along, in order.
    collector.OnReceiveLogEntry(LogEntry{"m20", "", LogType::Log});
    std::string expected;
    for (int i = 0; i < 20; ++i)
    {
        // A warning takes a second line for its stack, hence two line ends. A Log entry takes one,
        // as the line for m20 shows.
        expected += "[Warning]m" + std::to_string(i) + "\n\n";
    }
    expected += "[Log]m20\n";
    EXPECT_EQ(ReadAll(LogFile()), expected);

    for (LogType type : {LogType::Error, LogType::Assert, LogType::Exception})
    {
        collector.OnReceiveLogEntry(LogEntry{"queued", "", LogType::Log});
        collector.OnReceiveLogEntry(LogEntry{"bad", "at x", type});
        // expected keeps growing over the three passes because the file is appended to, not
        // rewritten. The queued entry stands before the error, so the order of arrival is kept.
        expected += "[Log]queued\n[" + std::string(::Engine::LogTypeName(type)) + "]bad\nat x\n";
        EXPECT_EQ(ReadAll(LogFile()), expected)
            << "an error entry is written at once, with what waited before it";
    }
}

TEST_F(LogFileTest, ANewRunStartsAnEmptyFile)
{
    {
        // The inner block ends the first collector's life before the second one is made, as
        // between two runs.
        LogCollectorWriteToFile first;
        first.OnReceiveLogEntry(LogEntry{"old run", "", LogType::Log});
        // A single entry is far below the batch limit, so it has to be pushed out by hand.
        first.ForceWrite();
    }
    // Shows that the first run left something behind; without it the empty file below would prove
    // nothing.
    ASSERT_FALSE(ReadAll(LogFile()).empty());
    LogCollectorWriteToFile second;
    EXPECT_EQ(ReadAll(LogFile()), "");
}

TEST_F(LogFileTest, AFileErrorTurnsTheCollectorOffAndSaysSoOnce)
{
    LogCollectorWriteToFile collector;
    std::filesystem::remove_all(cache.Path() + "/Logs");
    // A folder where the file was: every append fails.
    std::filesystem::create_directories(LogFile());
    // A Log entry only waits in the queue, so the failure comes in ForceWrite() on the next line.
    // The error is kept inside and the collector switches itself off.
    collector.OnReceiveLogEntry(LogEntry{"lost", "", LogType::Log});
    EXPECT_NO_THROW(collector.ForceWrite());
    EXPECT_FALSE(collector.IsWriting());
    // An Error entry would normally be written at once. Here it is passed over quietly, which also
    // keeps the report from being logged a second time.
    EXPECT_NO_THROW(collector.OnReceiveLogEntry(LogEntry{"after", "", LogType::Error}));
    std::vector<std::string> reports;
    for (const std::string& m : Messages(LogType::Warning))
    {
        // Looks only at warnings that start with the collector's own tag, so warnings from
        // elsewhere do not disturb the count.
        if (m.rfind("[LogCollectorWriteToFile]", 0) == 0)
        {
            reports.push_back(m);
        }
    }
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], "[LogCollectorWriteToFile] The log file '" + LogFile() +
                              "' is off for this run: the file cannot be opened.");
}

TEST_F(LogFileTest, TheFileStopsAtItsSizeCap)
{
    // "[Log]0123456789\n" is 16 bytes: two fit in 40, the third would cross.
    LogCollectorWriteToFile collector(40);
    // Two of the four fill 32 bytes; a third would make 48, so it and the fourth are left out
    // whole and no entry is cut in the middle.
    for (int i = 0; i < 4; ++i)
    {
        collector.OnReceiveLogEntry(LogEntry{"0123456789", "", LogType::Log});
    }
    collector.ForceWrite();
    // An error does not get past the cap either: "[Error]x" with its two line ends is 10 bytes,
    // and 32 + 10 = 42 is still above 40.
    collector.OnReceiveLogEntry(LogEntry{"x", "", LogType::Error});
    EXPECT_EQ(ReadAll(LogFile()), "[Log]0123456789\n[Log]0123456789\n");
}

}  // namespace

#include "StartedLuaGame.h"
#include "kestrel/game/ErrorTriggerSimpleDialog.h"

namespace
{

using KTOV_Lumen::Slot::ErrorTriggerSimpleDialog;

// A small main script whose TraceError joins both texts with a bar and keeps them in the global
// reported, where a test can read them with Eval.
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
    // The texts must fit inside a double-quoted Lua string on one line. Double quotes turn single,
    // blanks and tabs in a row shrink to one blank, and a line end of either kind becomes the two
    // characters \n. Backslashes are doubled, so a \n that was already in the text as two
    // characters stays as it was.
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
    // Lua undoes the escapes: the doubled backslash is single again and \n is a real line end.
    // Quotes and tabs are not restored, so the text comes back slightly changed.
    EXPECT_EQ(game.Eval("return reported"), "bad 'value' in\\file\nsecond line|at a\nat b")
        << "the Lua function gets the texts back through the literal, quotes made single";
    // A text built to break out of the literal stays inside it.
    reporter.TraceErrorReport("\") os.exit(1) --", "");
    // The leading double quote has become a single one, so it cannot end the literal and the rest
    // arrives as plain text.
    EXPECT_EQ(game.Eval("return reported"), "') os.exit(1) --|");
}

TEST_F(ErrorReportTest, DropsReportsBeforeTheGameStarts)
{
    // The script is given but the game is not started, so the report finds nothing to call and is
    // dropped, not kept for later.
    GameTest::StartedLuaGame game(kTracingGameMain, /*start=*/false);
    ErrorTriggerSimpleDialog reporter;
    reporter.TraceErrorReport("early", "");
    // tostring turns an unset global into the word "nil", which gives Eval a string to return.
    EXPECT_EQ(game.Eval("return tostring(reported)"), "nil");
}

TEST_F(ErrorReportTest, ErrorsWithoutACompositionRootMarkNothing)
{
    ErrorTriggerSimpleDialog reporter;
    // No root was created, so the reporter has to handle the error without one, and its flag stays
    // off.
    reporter.OnReceiveLogEntry(LogEntry{"boom", "", LogType::Error});
    EXPECT_FALSE(reporter.m_HasTriggtered);
}

}  // namespace

#include "kestrel/engine/device/Screen.h"
#include "kestrel/game/ReporterHelper.h"
#include "kestrel/platform/JavaBridge.h"

namespace
{

class ReporterHelperTest : public ShellTest::ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        // -1 stands for "not computed yet". The value is static and outlives a test, so it is
        // cleared before and after each one.
        ReporterHelper::SafeAreaOffsetY = -1;
        ::Engine::Screen::SetSize(1080, 2340);
    }
    void TearDown() override
    {
        ReporterHelper::SafeAreaOffsetY = -1;
        ShellFixture::TearDown();
    }

    static void InstallNotch(bool hasNotch)
    {
        Platform::JavaBridge::InstallStatic(
            "com/qm/notchscreenfit/NotchScreenHelper", "hasNotch", Platform::JavaType::Boolean,
            [hasNotch](const std::vector<Platform::JavaValue>&) { return Platform::JavaValue(hasNotch); });
    }
};

TEST_F(ReporterHelperTest, OffsetsFollowTheSafeAreaAndTheNotch)
{
    // A real safe area wins: 96 stays 96 even with a notch. Only a notch together with a safe area
    // that starts at 0 falls back to 80. On iOS the safe area is used as it is.
    const struct
    {
        const char* platform;
        bool notch;
        float safeY;
        int offset;
    } cases[] = {
        {"Android", true, 0, 80},   // notched, safe area reported from the top edge
        {"Android", true, 96, 96},  // notched with a real safe area
        {"Android", false, 0, 0},
        {"IPhonePlayer", false, 132, 132},
    };
    for (const auto& c : cases)
    {
        // Without this the second row would get the first row's stored 80.
        ReporterHelper::SafeAreaOffsetY = -1;
        ::Engine::Application::SetPlatformName(c.platform);
        // Clears the method installed by the row before. The iOS row then runs without any notch
        // method, so it must not depend on one.
        Platform::JavaBridge::Reset();
        if (std::string(c.platform) == "Android")
        {
            InstallNotch(c.notch);
        }
        ::Engine::Screen::SetSafeArea(::Engine::Rect{0, c.safeY, 1080, 2340 - c.safeY});
        EXPECT_EQ(ReporterHelper::GetScreenOffsetY(), c.offset) << c.platform << " " << c.safeY;
        // The usable height is what the offset leaves of 2340, for instance 2340 - 80 = 2260 in
        // the first row.
        EXPECT_EQ(ReporterHelper::GetScreenHeight(), 2340 - c.offset) << c.platform << " " << c.safeY;
    }
}

TEST_F(ReporterHelperTest, TheOffsetIsComputedOnce)
{
    InstallNotch(true);
    ::Engine::Screen::SetSafeArea(::Engine::Rect{0, 0, 1080, 2340});
    EXPECT_EQ(ReporterHelper::GetScreenOffsetY(), 80);
    ::Engine::Screen::SetSafeArea(::Engine::Rect{0, 50, 1080, 2290});
    // The new safe area would give 50, yet the stored 80 comes back. Code that changes the safe
    // area has to set the offset to -1 to have it computed again.
    EXPECT_EQ(ReporterHelper::GetScreenOffsetY(), 80);
    // The Java side was asked once for two reads, so the stored value also spares the second call.
    EXPECT_EQ(Platform::JavaBridge::Calls().size(), 1u);
}

}  // namespace
