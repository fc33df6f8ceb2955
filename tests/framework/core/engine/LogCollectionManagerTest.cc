// Log collection: the registrar's set-once rule, collector order and changes during a dispatch,
// collectors that log or fail while receiving, and the path from Log to every collector.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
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
#include "kestrel/framework/core/engine/DefaultLogCallbackRegistrar.h"
#include "kestrel/framework/core/engine/Log.h"
#include "kestrel/framework/core/engine/LogCollectionManager.h"
#include "kestrel/framework/core/engine/LoggerImpl.h"
#include "support/ErrorOf.h"

using KestrelTest::ErrorOf;

namespace
{

using ::Engine::LogType;
using VEX::Kestrel::Core::ArgumentNullException;
using VEX::Kestrel::Core::InvalidOperationException;
using namespace VEX::Kestrel::Engine;

// Holds the callbacks it is given and raises messages on them directly.
class FakeRegistrar : public ILogCallbackRegistrar
{
public:
    void AddLogCallback(const LogCallback& callback) override { callbacks.push_back(callback); }
    void RemoveLogCallback(const LogCallback& callback) override
    {
        for (auto it = callbacks.begin(); it != callbacks.end(); ++it)
        {
            // Callbacks are compared with ==, and only the first match goes. The return straight
            // after erase matters because erase makes the iterator invalid.
            if (*it == callback)
            {
                callbacks.erase(it);
                return;
            }
        }
    }
    void Raise(const std::string& message, const std::string& stack = "", LogType type = LogType::Log)
    {
        // The loop runs over a copy, so a callback that adds or removes callbacks while it is
        // being called cannot upset the iteration.
        for (auto& c : std::vector<LogCallback>(callbacks))
        {
            c(message, stack, type);
        }
    }
    std::vector<LogCallback> callbacks;
};

// A type of its own lets the test tell the collector's failure apart from errors raised by the
// manager.
struct ListenerFailure : std::runtime_error
{
    ListenerFailure() : std::runtime_error("collector failed") {}
};

// Appends "<name>:<message>" to a shared log; may run an extra action first.
class Recorder : public ILogCollector
{
public:
    // The log is not owned. It is the fixture's list, shared by the recorders of a test, so the
    // order between different collectors can be read from it.
    Recorder(std::string name, std::vector<std::string>* log) : m_Name(std::move(name)), m_Log(log) {}
    void OnReceiveLogEntry(const LogEntry& e) override
    {
        // The line is written before the action runs. A collector that throws therefore still
        // shows up in the log, and entries caused by the action come after the one that caused
        // them.
        m_Log->push_back(m_Name + ":" + e.LogMessage);
        last = e;
        if (action)
        {
            action(e);
        }
    }
    std::function<void(const LogEntry&)> action;
    LogEntry last{};

private:
    std::string m_Name;
    std::vector<std::string>* m_Log;
};

class LogCollectionManagerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ::Engine::Debug::SetEcho(::Engine::LogEcho::None);
        m_Player = std::make_unique<::Engine::Player>();
        manager = ::Engine::GameObject::Create("LogCollectionManager")->AddComponent<LogCollectionManager>();
    }
    void TearDown() override
    {
        m_Player.reset();
        // The logger is static state, so one installed by UseEngineLog would otherwise carry over
        // into the next test.
        VEX::Kestrel::Core::CoreLog::SetLogger(nullptr);
        ::Engine::GlobalState::Reset();
    }
    std::shared_ptr<Recorder> Make(const std::string& name) { return std::make_shared<Recorder>(name, &log); }
    // Sets the fake and calls Init, in that order because Init without a registrar throws.
    // Afterwards the manager's callback is in the fake and Raise reaches the collectors.
    void UseFake()
    {
        manager->SetLogCallbackRegistrar(registrar);
        manager->Init();
    }
    // The real path: LoggerImpl writes to the engine log, whose main-thread event feeds the manager.
    void UseEngineLog()
    {
        // Init is left to the test, so that it can log before the manager has subscribed and check
        // that nothing arrives.
        Log::SetLogger(std::make_shared<LoggerImpl>());
        manager->SetLogCallbackRegistrar(std::make_shared<DefaultLogCallbackRegistrar>());
    }

    std::unique_ptr<::Engine::Player> m_Player;
    // Not owned by the fixture: the component belongs to the game object made in SetUp.
    LogCollectionManager* manager = nullptr;
    std::shared_ptr<FakeRegistrar> registrar = std::make_shared<FakeRegistrar>();
    std::vector<std::string> log;
};

using Lines = std::vector<std::string>;

}  // namespace

TEST_F(LogCollectionManagerTest, RegistrarIsSetOnceBeforeUse)
{
    // Reading the registrar, Init and ShutDown all need it, and each reports the same error until
    // it is set.
    EXPECT_EQ(ErrorOf<InvalidOperationException>([&] { manager->LogCallbackRegistrar(); }), "Not set.");
    EXPECT_EQ(ErrorOf<InvalidOperationException>([&] { manager->Init(); }), "Not set.");
    EXPECT_EQ(ErrorOf<InvalidOperationException>([&] { manager->ShutDown(); }), "Not set.");
    try
    {
        // A refused null does not count as setting the registrar: the call with the real one below
        // still succeeds.
        manager->SetLogCallbackRegistrar(nullptr);
        ADD_FAILURE() << "no error";
    }
    catch (const ArgumentNullException& e)
    {
        EXPECT_EQ(e.ParamName(), "value");
    }
    manager->SetLogCallbackRegistrar(registrar);
    // The second registrar is refused even though Init has not run yet, and the first one stays in
    // place.
    EXPECT_EQ(ErrorOf<InvalidOperationException>(
                  [&] { manager->SetLogCallbackRegistrar(std::make_shared<FakeRegistrar>()); }),
              "Already set.");
    EXPECT_EQ(manager->LogCallbackRegistrar(), registrar);

    // Nothing arrives before Init; ShutDown removes the very callback Init added.
    EXPECT_TRUE(registrar->callbacks.empty());
    manager->Init();
    ASSERT_EQ(registrar->callbacks.size(), 1u);
    manager->ShutDown();
    EXPECT_TRUE(registrar->callbacks.empty());
}

TEST_F(LogCollectionManagerTest, CollectorsReceiveInOrderAddedAndAreRemovedOnce)
{
    UseFake();
    auto a = Make("a");
    auto b = Make("b");
    manager->AddLogCollector(a);
    manager->AddLogCollector(b);
    // Adding the same collector twice is allowed and gives it two places in the order, so message
    // "1" is heard as a, b, a.
    manager->AddLogCollector(a);
    registrar->Raise("1", "trace", LogType::Warning);
    EXPECT_EQ(log, (Lines{"a:1", "b:1", "a:1"}));
    EXPECT_EQ(b->last.StackTrace, "trace");
    EXPECT_EQ(b->last.LogType, LogType::Warning);

    log.clear();
    // One call takes out one place, the earliest. From a, b, a this leaves b, a, which is the
    // order in which "2" is heard.
    manager->RemoveLogCollector(a);
    // Removing a collector that was never added does nothing and raises no error.
    manager->RemoveLogCollector(Make("never added"));
    registrar->Raise("2");
    EXPECT_EQ(log, (Lines{"b:2", "a:2"}));
    EXPECT_EQ(b->last.StackTrace, "");

    try
    {
        manager->AddLogCollector(nullptr);
        ADD_FAILURE() << "no error";
    }
    catch (const ArgumentNullException& e)
    {
        EXPECT_EQ(e.ParamName(), "collector");
    }
    // Null is refused for removal as well, unlike an unknown collector, which is ignored.
    EXPECT_THROW(manager->RemoveLogCollector(nullptr), ArgumentNullException);
}

TEST_F(LogCollectionManagerTest, ChangesDuringADispatchApplyAfterIt)
{
    UseFake();
    auto first = Make("first");
    auto later = Make("later");
    auto added = Make("added");
    first->action = [&](const LogEntry& e)
    {
        // The action reacts to "1" only, so "2" shows the settled list without further changes.
        if (e.LogMessage == "1")
        {
            manager->AddLogCollector(added);
            manager->RemoveLogCollector(later);
        }
    };
    manager->AddLogCollector(first);
    manager->AddLogCollector(later);
    registrar->Raise("1");
    // "later" still receives the entry during which it was removed, and "added" does not receive
    // the entry during which it was added.
    EXPECT_EQ(log, (Lines{"first:1", "later:1"}));
    log.clear();
    registrar->Raise("2");
    // Both changes have now been applied: "later" is gone and "added" stands at the end of the
    // order.
    EXPECT_EQ(log, (Lines{"first:2", "added:2"}));
}

TEST_F(LogCollectionManagerTest, FailingCollectorStopsTheEntryAndItsCommandsWait)
{
    UseFake();
    auto failing = Make("failing");
    auto after = Make("after");
    auto added = Make("added");
    failing->action = [&](const LogEntry& e)
    {
        if (e.LogMessage == "1")
        {
            // The Add is queued before the throw, so the test can follow what happens to a command
            // whose dispatch never finishes.
            manager->AddLogCollector(added);
            throw ListenerFailure();
        }
    };
    manager->AddLogCollector(failing);
    manager->AddLogCollector(after);
    // The exception passes through the manager to whoever raised the message, and "after" never
    // sees "1".
    EXPECT_THROW(registrar->Raise("1"), ListenerFailure);
    EXPECT_EQ(log, (Lines{"failing:1"}));
    // The queued Add is applied at the end of the next dispatch that completes.
    registrar->Raise("2");
    registrar->Raise("3");
    // The failure does not leave the manager stuck: "2" reaches both old collectors. "added" is
    // missing from "2" because the queue is applied only once that dispatch is over, and it first
    // hears "3".
    EXPECT_EQ(log, (Lines{"failing:1", "failing:2", "after:2", "failing:3", "after:3", "added:3"}));
}

TEST_F(LogCollectionManagerTest, CollectorThatLogsGetsItsEntryHandedOutSafely)
{
    // Through the engine: a collector that logs makes the engine call back at once.
    UseEngineLog();
    manager->Init();
    auto echo = Make("echo");
    auto other = Make("other");
    auto lateComer = Make("late");
    echo->action = [&](const LogEntry& e)
    {
        // Only "outer" sets off another message. Without this check "inner" would log "inner"
        // again without end.
        if (e.LogMessage == "outer")
        {
            manager->AddLogCollector(lateComer);
            Log::Warning("inner");
        }
    };
    manager->AddLogCollector(echo);
    manager->AddLogCollector(other);
    Log::Error("outer");
    // The nested entry reaches every collector before the outer one goes on; the collector added
    // meanwhile joins only once the outermost entry is done.
    EXPECT_EQ(log, (Lines{"echo:outer", "echo:inner", "other:inner", "other:outer"}));
    log.clear();
    Log::Info("next");
    // The late collector missed both "outer" and "inner", and comes last because it was added
    // last.
    EXPECT_EQ(log, (Lines{"echo:next", "other:next", "late:next"}));
}

TEST_F(LogCollectionManagerTest, MainThreadMessagesReachCollectorsFromLogAndEngine)
{
    UseEngineLog();
    auto sink = Make("sink");
    manager->AddLogCollector(sink);
    Log::Error("before init");
    // The collector is already in place, but the manager subscribes only in Init, so the earlier
    // message is not kept for later.
    EXPECT_TRUE(log.empty());
    manager->Init();
    Log::Error("m");
    EXPECT_EQ(log, (Lines{"sink:m"}));
    EXPECT_EQ(sink->last.LogType, LogType::Error);
    EXPECT_EQ(sink->last.StackTrace, "");
    ::Engine::Debug::LogAssertion("engine");
    ::Engine::Debug::WriteEntry(LogType::Exception, "thrown", "at frame");
    // A stack trace given to the engine log reaches the collector unchanged, while the entry from
    // Log::Error above had an empty one.
    EXPECT_EQ(sink->last.StackTrace, "at frame");
    // The registrar listens to the main-thread event, so a worker's message does not reach the
    // sink. Joining first makes sure the message has been written before its absence is checked.
    std::thread([] { Log::Error("worker"); }).join();
    EXPECT_EQ(log, (Lines{"sink:m", "sink:engine", "sink:thrown"}));

    manager->ShutDown();
    Log::Error("after shutdown");
    // The count stays at the three entries from before ShutDown, although the collector was never
    // removed.
    EXPECT_EQ(log.size(), 3u);
}

TEST_F(LogCollectionManagerTest, DestroyedManagerLeavesNoSubscriptionBehind)
{
    UseFake();
    // Checked first, because an empty list at the end would mean nothing if the callback had never
    // been added.
    ASSERT_EQ(registrar->callbacks.size(), 1u);
    ::Engine::Object::DestroyImmediate(manager->gameObject());
    // No ShutDown was called, so destroying the component is what took the callback out. The
    // registrar outlives the manager here, and a callback left in it would still be called by a
    // later Raise.
    EXPECT_TRUE(registrar->callbacks.empty());
}
