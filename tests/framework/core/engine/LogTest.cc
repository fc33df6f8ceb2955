// Writing logs: level to engine log type, the engine-side Debug rule, Fatal as an error, and the
// context check, observed on the engine log itself.
#include <gtest/gtest.h>

#include <any>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "kestrel/engine/device/Application.h"
#include "kestrel/engine/object/Debug.h"
#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/object/GlobalState.h"
#include "kestrel/engine/object/Player.h"
#include "kestrel/framework/core/CoreLog.h"
#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/engine/Log.h"
#include "kestrel/framework/core/engine/LoggerImpl.h"

namespace
{

using ::Engine::LogType;
using VEX::Kestrel::Core::CoreLog;
using VEX::Kestrel::Core::FormatArg;
using VEX::Kestrel::Core::LogLevel;
using VEX::Kestrel::Engine::Log;
using VEX::Kestrel::Engine::LoggerImpl;

// Compares what is written through CoreLog, Log and LoggerImpl with what arrives in the engine
// log. The fixture subscribes to the engine's threaded event and stores each message with its
// type, so a test writes first and then compares the whole list. Install puts one LoggerImpl
// behind both static front ends; without it, messages are dropped. Fatal messages come back as
// exceptions instead of entries, and FatalText turns them into text that can be compared.
struct Entry
{
    std::string text;
    LogType type;
    bool operator==(const Entry&) const = default;
};

// Records every engine log entry, from any thread.
class LogTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ::Engine::Debug::SetEcho(::Engine::LogEcho::None);
        // The callback captures this fixture, so the id is kept and TearDown unsubscribes with it;
        // otherwise later messages would be written into a destroyed object.
        m_Id = ::Engine::Application::AddLogMessageReceivedThreaded(
            [this](const std::string& condition, const std::string&, LogType type)
            {
                // The callback runs on the thread that logs, which may be a worker, so the list is
                // guarded.
                std::lock_guard<std::mutex> lock(m_Mutex);
                m_Entries.push_back({condition, type});
            });
    }
    void TearDown() override
    {
        CoreLog::SetLogger(nullptr);
        ::Engine::Application::RemoveLogMessageReceivedThreaded(m_Id);
        ::Engine::GlobalState::Reset();
    }
    // Returns a copy taken under the lock, so the caller can compare it while other threads are
    // free to log.
    std::vector<Entry> Entries()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Entries;
    }
    void Install() { Log::SetLogger(std::make_shared<LoggerImpl>()); }

    int m_Id = 0;
    std::mutex m_Mutex;
    std::vector<Entry> m_Entries;
};

// Returns the message if exactly the general Exception was thrown, "<narrower error>" for a class
// derived from it, and "<no error>" if the call returned. Catching by reference keeps the real
// type for the typeid comparison. Exceptions from outside this family pass through and fail the
// test.
template <class F>
std::string FatalText(F&& fn)
{
    try
    {
        fn();
    }
    catch (const VEX::Kestrel::Core::Exception& e)
    {
        // The general error itself, not one of its narrower kinds.
        return typeid(e) == typeid(VEX::Kestrel::Core::Exception) ? e.what() : "<narrower error>";
    }
    return "<no error>";
}

}  // namespace

TEST_F(LogTest, LevelsMapOntoEngineLogTypes)
{
    Install();
    struct Case
    {
        std::function<void()> write;
        std::vector<Entry> expected;
    };
    // CoreLog::Debug does write, unlike Log::Debug, and shares the plain type with Info. In the
    // format case the arguments "e", 2 and 3 fill {0}{1}{2} to give "e23". The silent cases
    // include "{5}" with a single argument and a null format, neither of which could be formatted
    // properly.
    const std::vector<Case> cases = {
        {[] { CoreLog::Debug("d"); }, {{"d", LogType::Log}}},
        {[] { CoreLog::Info("i"); }, {{"i", LogType::Log}}},
        {[] { CoreLog::Warning("w"); }, {{"w", LogType::Warning}}},
        {[] { CoreLog::Error("e"); }, {{"e", LogType::Error}}},
        {[] { Log::Info("i"); }, {{"i", LogType::Log}}},
        {[] { Log::InfoFormat("i{0}", 1); }, {{"i1", LogType::Log}}},
        {[] { Log::Warning("w"); }, {{"w", LogType::Warning}}},
        {[] { Log::ErrorFormat("{0}{1}{2}", "e", 2, 3); }, {{"e23", LogType::Error}}},
        // The engine-side Debug forms write nothing, and do not even format.
        {[] { Log::Debug("d"); }, {}},
        {[] { Log::DebugFormat("{5}", 1); }, {}},
        {[] { Log::DebugFormat(nullptr, static_cast<const std::vector<FormatArg>*>(nullptr)); }, {}},
    };
    for (size_t i = 0; i < cases.size(); ++i)
    {
        SCOPED_TRACE(i);
        // Each case starts from an empty list. The lock can be left out because this test starts
        // no other thread.
        m_Entries.clear();
        cases[i].write();
        EXPECT_EQ(Entries(), cases[i].expected);
    }
    // The table is indexed by level and has a place for Fatal too, although a Fatal call ends in
    // an exception and writes no entry.
    EXPECT_EQ(LoggerImpl::LogTypes[static_cast<int>(LogLevel::Fatal)], LogType::Error);
}

TEST_F(LogTest, FatalIsLostWithoutALoggerAndAnErrorWithOne)
{
    // With no logger installed these calls simply return; an exception here would fail the test.
    CoreLog::Fatal("x");
    Log::FatalFormat("x{0}", 1);
    EXPECT_TRUE(Entries().empty());

    Install();
    EXPECT_EQ(FatalText([] { CoreLog::Fatal("x"); }), "x");
    // A null message becomes an empty text, so the exception can still be read.
    EXPECT_EQ(FatalText([] { Log::Fatal(nullptr); }), "");
    EXPECT_EQ(FatalText([] { Log::FatalFormat("a{0}b", 7); }), "a7b");
    // Fatal comes before the context check.
    EXPECT_EQ(FatalText([] { CoreLog::Fatal("y", std::any(42)); }), "y");
    EXPECT_TRUE(Entries().empty());
}

TEST_F(LogTest, ContextMustBeAnEngineObject)
{
    ::Engine::Player player;
    ::Engine::GameObject* go = ::Engine::GameObject::Create("context");
    // Used directly, without being installed, so its context check can be reached with any kind of
    // value.
    LoggerImpl logger;
    try
    {
        logger.WriteLog(LogLevel::Info, "m", std::any(std::string("plain")));
        ADD_FAILURE() << "no error";
    }
    catch (const VEX::Kestrel::Core::ArgumentException& e)
    {
        EXPECT_STREQ(e.what(), "Must be Engine.Object");
        EXPECT_EQ(e.ParamName(), "context");
    }
    EXPECT_TRUE(Entries().empty());

    // An empty std::any means that there is no context, and it is accepted.
    logger.WriteLog(LogLevel::Info, "no context", std::any());
    // std::any remembers the exact type it was given, so the cast makes it hold an Object pointer
    // instead of a GameObject pointer.
    logger.WriteLog(LogLevel::Warning, "object", std::any(static_cast<::Engine::Object*>(go)));
    Install();
    Log::Error("through Log", go);
    Log::Info("null object", nullptr);
    EXPECT_EQ(Entries(), (std::vector<Entry>{{"no context", LogType::Log},
                                             {"object", LogType::Warning},
                                             {"through Log", LogType::Error},
                                             {"null object", LogType::Log}}));
    EXPECT_THROW(logger.WriteLog(static_cast<LogLevel>(9), "m"),
                 VEX::Kestrel::Core::ArgumentOutOfRangeException);
}

TEST_F(LogTest, WorkersLogOnTheirOwnThreadAndCatchFatal)
{
    Install();
    std::string fatal;
    std::thread worker(
        [&]
        {
            Log::Warning("from worker");
            // The exception is caught inside the worker because one that leaves a thread's
            // function ends the whole process.
            fatal = FatalText([] { Log::Fatal("worker fatal"); });
        });
    // fatal has no lock of its own, so it may only be read after the join.
    worker.join();
    EXPECT_EQ(fatal, "worker fatal");
    EXPECT_EQ(Entries(), (std::vector<Entry>{{"from worker", LogType::Warning}}));
}
