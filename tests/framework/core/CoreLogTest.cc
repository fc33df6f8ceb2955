// CoreLog: every form reaches the installed logger with its level, text and context; the dummy
// drops everything; the format forms format first, even for the dummy.
#include <gtest/gtest.h>

#include <any>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "kestrel/framework/core/CoreLog.h"
#include "kestrel/framework/core/Exceptions.h"
#include "support/ErrorOf.h"

using KestrelTest::ErrorParamOf;
using namespace VEX::Kestrel::Core;

namespace
{

// One record is kept for each call that reaches the logger, and the tests compare these records
// with what they sent. The installed logger is shared by the whole process, so the fixture sets a
// recording one before each test and puts the dummy back after it. A table holds the call forms of
// every level, which lets one loop drive them all. The last tests cover the switch to and from the
// dummy, and replacement while other threads log.
struct Written
{
    LogLevel level;
    std::string text;
    bool hasContext;
    std::any context;
};

// The two overloads differ in the flag they store, so a call without context can be told from one
// with an empty context. The message is turned into text during the call, which makes the records
// plain strings to compare.
class RecordingLogger : public ILoggerImpl
{
public:
    void WriteLog(LogLevel level, const FormatArg& message) override
    {
        written.push_back({level, Utility::Text::Format("{0}", message), false, {}});
    }
    void WriteLog(LogLevel level, const FormatArg& message, const std::any& context) override
    {
        written.push_back({level, Utility::Text::Format("{0}", message), true, context});
    }
    std::vector<Written> written;
};

class CoreLogTest : public testing::Test
{
protected:
    void SetUp() override { CoreLog::SetLogger(logger); }
    // Passing null brings the dummy back; without it the next test in the process would still log
    // into this recorder.
    void TearDown() override { CoreLog::SetLogger(nullptr); }
    // The recorder is created with the fixture, so it exists before SetUp installs it.
    std::shared_ptr<RecordingLogger> logger = std::make_shared<RecordingLogger>();
};

// The six forms of one level, as callables.
struct LevelForms
{
    LogLevel level;
    std::function<void(const FormatArg&)> plain;
    std::function<void(const FormatArg&, const std::any&)> withContext;
    std::function<void(FormatText, const FormatArg&)> format1;
    std::function<void(FormatText, const FormatArg&, const FormatArg&)> format2;
    std::function<void(FormatText, const FormatArg&, const FormatArg&, const FormatArg&)> format3;
    std::function<void(FormatText, const std::vector<FormatArg>*)> formatN;
};

// The level's name is used twice: as the LogLevel value and, joined with "Format", as the method
// name. Debug thus yields CoreLog::Debug and CoreLog::DebugFormat, and a level that lacked one of
// the forms would not compile.
#define KESTREL_TEST_FORMS(Name)                                                                          \
    LevelForms                                                                                            \
    {                                                                                                     \
        LogLevel::Name, [](const FormatArg& m) { CoreLog::Name(m); },                                     \
            [](const FormatArg& m, const std::any& c) { CoreLog::Name(m, c); },                           \
            [](FormatText f, const FormatArg& a) { CoreLog::Name##Format(f, a); },                        \
            [](FormatText f, const FormatArg& a, const FormatArg& b) { CoreLog::Name##Format(f, a, b); }, \
            [](FormatText f, const FormatArg& a, const FormatArg& b, const FormatArg& c)                  \
        { CoreLog::Name##Format(f, a, b, c); },                                                           \
            [](FormatText f, const std::vector<FormatArg>* a) { CoreLog::Name##Format(f, a); }            \
    }

std::vector<LevelForms> AllLevels()
{
    return {KESTREL_TEST_FORMS(Debug), KESTREL_TEST_FORMS(Info), KESTREL_TEST_FORMS(Warning),
            KESTREL_TEST_FORMS(Error), KESTREL_TEST_FORMS(Fatal)};
}

}  // namespace

TEST_F(CoreLogTest, EveryFormReachesTheLoggerAtItsLevel)
{
    for (const LevelForms& forms : AllLevels())
    {
        SCOPED_TRACE(static_cast<int>(forms.level));
        // The recorder serves all the levels, so it is emptied to let the indexes below start at
        // 0.
        logger->written.clear();
        std::vector<FormatArg> args{"a", 2, "c", 4};
        forms.plain("m");
        forms.withContext("n", std::string("ctx"));
        forms.format1("<{0}>", 1);
        forms.format2("<{0}{1}>", 1, "b");
        // The placeholders run backwards, so 1, 2, 3 must come out as 321; arguments are picked by
        // index and not by position in the text.
        forms.format3("<{2}{1}{0}>", 1, 2, 3);
        forms.formatN("<{0}{1}{2}{3}>", &args);
        // This has to stop the test on failure, since the loop below indexes six records.
        ASSERT_EQ(logger->written.size(), 6u);
        const char* texts[] = {"m", "n", "<1>", "<1b>", "<321>", "<a2c4>"};
        for (size_t i = 0; i < 6; ++i)
        {
            EXPECT_EQ(logger->written[i].level, forms.level);
            EXPECT_EQ(logger->written[i].text, texts[i]);
            // Only the second call, index 1, carried a context.
            EXPECT_EQ(logger->written[i].hasContext, i == 1);
        }
        EXPECT_EQ(std::any_cast<std::string>(logger->written[1].context), "ctx");
    }
}

TEST_F(CoreLogTest, FormatErrorsSurfaceEvenWithTheDummy)
{
    for (bool dummy : {false, true})
    {
        SCOPED_TRACE(dummy);
        // The same bad calls run with the recorder and then with the dummy. If the dummy let
        // formatting be skipped, a mistake in a format text would stay hidden until a real logger
        // was installed.
        CoreLog::SetLogger(dummy ? nullptr : logger);
        for (const LevelForms& forms : AllLevels())
        {
            EXPECT_EQ(ErrorParamOf<ArgumentNullException>([&] { forms.format1(nullptr, 1); }), "format");
            EXPECT_EQ(ErrorParamOf<ArgumentNullException>([&] { forms.formatN("x", nullptr); }), "args");
            // Two arguments have the indexes 0 and 1, so {2} points past them.
            EXPECT_THROW(forms.format2("{2}", 1, 2), FormatException);
        }
    }
    // A call whose formatting failed must not reach the logger, not even with partial text.
    EXPECT_TRUE(logger->written.empty());
}

TEST(CoreLog, DummyIsUsedUntilALoggerIsSetAndAfterNull)
{
    // Another test may have run before this one in the same process, so the starting state is set
    // explicitly.
    CoreLog::SetLogger(nullptr);
    EXPECT_EQ(CoreLog::Logger(), CoreLog::DummyLoggerImpl::Instance());
    // Nothing happens, Fatal included.
    CoreLog::Fatal("lost");
    CoreLog::FatalFormat("lost {0}", 1);
    auto logger = std::make_shared<RecordingLogger>();
    CoreLog::SetLogger(logger);
    EXPECT_EQ(CoreLog::Logger(), logger);
    CoreLog::SetLogger(nullptr);
    EXPECT_EQ(CoreLog::Logger(), CoreLog::DummyLoggerImpl::Instance());
    CoreLog::Info("lost too");
    // The recorder was installed and replaced without a log call in between, so any record would
    // mean that the dummy or the replacement had passed one on.
    EXPECT_TRUE(logger->written.empty());
}

TEST(CoreLog, LoggerMayBeReplacedWhileOtherThreadsLog)
{
    // Each logger counts on its own thread-safe counter; replacing it never tears a write.
    class CountingLogger : public ILoggerImpl
    {
    public:
        std::atomic<int> count{0};
        // Several threads can be inside the same logger at once, so the counter is atomic.
        void WriteLog(LogLevel, const FormatArg&) override { ++count; }
        void WriteLog(LogLevel, const FormatArg&, const std::any&) override { ++count; }
    };
    // The test keeps its own reference to each logger, so the counts can still be read after a
    // logger has been replaced.
    std::vector<std::shared_ptr<CountingLogger>> loggers;
    for (int i = 0; i < 4; ++i)
    {
        loggers.push_back(std::make_shared<CountingLogger>());
    }
    std::atomic<bool> stop{false};
    std::vector<std::thread> writers;
    std::atomic<int> writes{0};
    for (int t = 0; t < 4; ++t)
    {
        writers.emplace_back(
            [&]
            {
                while (!stop)
                {
                    // The log call comes before the count, and both are finished for every thread
                    // once it is joined.
                    CoreLog::InfoFormat("x{0}", 1);
                    ++writes;
                }
            });
    }
    for (int i = 0; i < 2000; ++i)
    {
        // Cycling through the four loggers makes each call likely to meet a change of logger.
        CoreLog::SetLogger(loggers[i % loggers.size()]);
    }
    CoreLog::SetLogger(nullptr);
    stop = true;
    for (auto& w : writers)
    {
        w.join();
    }
    int counted = 0;
    for (auto& l : loggers)
    {
        counted += l->count;
    }
    // The two sums need not be equal: calls that met the dummy, before the first SetLogger or
    // after the null one, add to writes but to no logger. More counts than writes would mean a
    // call was delivered twice.
    EXPECT_LE(counted, writes.load());
}
