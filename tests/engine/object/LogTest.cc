// The engine log: entry types and texts, and which callbacks receive entries from which thread.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>

#include "support/EngineTest.h"

namespace EngineTesting
{
namespace
{

using Engine::Application;
using Engine::Debug;
using Engine::LogEcho;
using Engine::LogType;

// The tests write entries through Debug and watch them at three exits: the entries the fixture
// stores, callbacks registered on Application, and the stderr echo. An entry carries a type, a
// text and a stack trace. Registrations and the echo filter are global state, so each test removes
// by id what it added or sets the echo back to None before it ends.
class LogTest : public EngineTest
{
};

TEST_F(LogTest, EachOperationWritesItsType)
{
    struct Case
    {
        void (*write)();
        LogType type;
        const char* condition;
    };
    // The lambdas capture nothing, so they convert to plain function pointers. An exception's text
    // is built as type name, colon, what(): std::invalid_argument("bad") gives
    // "std::invalid_argument: bad".
    const Case cases[] = {
        {[] { Debug::Log("l"); }, LogType::Log, "l"},
        {[] { Debug::LogWarning("w"); }, LogType::Warning, "w"},
        {[] { Debug::LogError("e"); }, LogType::Error, "e"},
        {[] { Debug::LogAssertion("a"); }, LogType::Assert, "a"},
        {[] { Debug::LogException(std::invalid_argument("bad")); }, LogType::Exception,
         "std::invalid_argument: bad"},
        {[] { Debug::Write(LogType::Warning, "direct"); }, LogType::Warning, "direct"},
    };
    for (const Case& test : cases)
    {
        // Clearing first keeps the count at one per case; "direct" is the second Warning in the
        // table and would otherwise find "w" still stored.
        ClearLog();
        test.write();
        const auto entries = Entries(test.type);
        ASSERT_EQ(entries.size(), 1u) << test.condition;
        EXPECT_EQ(entries[0].condition, test.condition);
        EXPECT_EQ(entries[0].stackTrace, "");
    }
    // The numeric values are pinned at both ends, so reordering the enumerators breaks this test.
    EXPECT_EQ(static_cast<int>(LogType::Error), 0);
    EXPECT_EQ(static_cast<int>(LogType::Exception), 4);
}

TEST_F(LogTest, MainThreadCallbacksGetOnlyMainThreadEntriesThreadedOnesGetAll)
{
    std::vector<std::string> main;
    std::vector<std::string> threaded;
    std::mutex mutex;
    const int mainId = Application::AddLogMessageReceived(
        [&](const std::string& condition, const std::string&, LogType) { main.push_back(condition); });
    const int threadedId = Application::AddLogMessageReceivedThreaded(
        [&](const std::string& condition, const std::string&, LogType)
        {
            // This callback runs on whichever thread logs, hence the lock; the main-thread
            // callback above does without one.
            std::lock_guard<std::mutex> lock(mutex);
            threaded.push_back(condition);
        });
    Debug::Log("from main");
    std::thread worker([] { Debug::Log("from worker"); });
    // The join fixes the order of the two entries and lets the checks below read the list without
    // the lock.
    worker.join();
    Application::RemoveLogMessageReceived(mainId);
    Application::RemoveLogMessageReceivedThreaded(threadedId);
    Debug::Log("after removal");

    EXPECT_THAT(main, ::testing::ElementsAre("from main"));
    EXPECT_THAT(threaded, ::testing::ElementsAre("from main", "from worker"));
}

TEST_F(LogTest, AFailingCallbackDoesNotKeepTheEntryFromTheOthers)
{
    // The failing callback is registered ahead of the counting one, so with delivery in that order
    // a throw that ended the round would leave calls at 0. The exact count of 1 also means that no
    // second entry about the failure reaches the counter.
    const int failing = Application::AddLogMessageReceived([](const std::string&, const std::string&, LogType)
                                                           { throw std::runtime_error("sink failed"); });
    int calls = 0;
    const int counting =
        Application::AddLogMessageReceived([&](const std::string&, const std::string&, LogType) { ++calls; });
    Debug::LogError("x");
    Application::RemoveLogMessageReceived(failing);
    Application::RemoveLogMessageReceived(counting);
    EXPECT_EQ(calls, 1);
}

TEST_F(LogTest, ACallbackThatLogsDoesNotRecurseWithoutEnd)
{
    int calls = 0;
    const int id = Application::AddLogMessageReceived(
        [&](const std::string&, const std::string&, LogType)
        {
            ++calls;
            Debug::Log("again");
        });
    Debug::Log("first");
    Application::RemoveLogMessageReceived(id);
    // More than one call shows that an entry logged inside a callback is itself delivered; the
    // upper bound shows that the nesting is cut off. The exact depth is left open.
    EXPECT_GT(calls, 1);
    EXPECT_LT(calls, 10);
}

// The stderr echo: "[<seconds>] [<type>] <text>" with a steady time stamp, and only the types the
// filter shows.
TEST_F(LogTest, TheEchoStampsEachShownEntryWithSteadySecondsAndItsType)
{
    struct Case
    {
        LogEcho echo;
        const char* shown;  // of the entries written below, in order
    };
    const Case cases[] = {
        {LogEcho::All, "Log Warning Error Assert Exception "},
        {LogEcho::Warnings, "Warning Error Assert Exception "},
        {LogEcho::Errors, "Error Assert Exception "},
        {LogEcho::None, ""},
    };
    // Seconds have three decimals and may be padded with spaces: "[  0.012] [Warning] w" yields
    // "0.012" and "Warning".
    const std::regex line(R"(\[ *([0-9]+\.[0-9]{3})\] \[([A-Za-z]+)\] (.*))");
    for (const Case& test : cases)
    {
        Debug::SetEcho(test.echo);
        ::testing::internal::CaptureStderr();
        Debug::Log("l");
        Debug::LogWarning("w");
        Debug::LogError("e");
        Debug::LogAssertion("a");
        Debug::LogException(std::invalid_argument("x"));
        const std::string echoed = ::testing::internal::GetCapturedStderr();
        // The echo goes off before the checks, because a failed ASSERT_TRUE leaves the test at
        // once and would skip a later reset.
        Debug::SetEcho(LogEcho::None);

        std::string shown;
        double previous = 0;
        std::istringstream lines(echoed);
        for (std::string text; std::getline(lines, text);)
        {
            std::smatch m;
            ASSERT_TRUE(std::regex_match(text, m, line)) << text;
            const double seconds = std::stod(m[1]);
            // Equal stamps are allowed, since several entries can fall within the same
            // millisecond.
            EXPECT_GE(seconds, previous) << text;
            previous = seconds;
            shown += m[2].str() + " ";
        }
        EXPECT_EQ(shown, test.shown) << echoed;
    }
}

}  // namespace
}  // namespace EngineTesting
