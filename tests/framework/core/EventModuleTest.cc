// The event bus: listener order and identity, queued and immediate dispatch, nesting, failing
// listeners, thread checks and who owns the arguments at each step.
#include <gtest/gtest.h>

#include <any>
#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "kestrel/framework/core/DefaultEventArgsReleaser.h"
#include "kestrel/framework/core/EventIdToTypeMap.h"
#include "kestrel/framework/core/EventModule.h"
#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/ThreadId.h"
#include "support/ErrorOf.h"

using KestrelTest::ErrorOf;
using KestrelTest::ErrorParamOf;

namespace VEX::Kestrel::Core
{

// Counts live instances so tests can tell destroyed arguments from kept ones.
class CountedArgs : public BaseEventArgs
{
public:
    // The counter is atomic because tests also create arguments on sender threads while the main
    // thread destroys others.
    explicit CountedArgs(int value = 0) : Value(value) { ++s_Live; }
    ~CountedArgs() override { --s_Live; }
    int Value;
    static inline std::atomic<int> s_Live{0};
};

class PingArgs final : public CountedArgs
{
public:
    using CountedArgs::CountedArgs;
    static int TheEventId()
    {
        // Generated once on first use and then reused, since Generate refuses a class that already
        // has an id.
        static const int s_Id = EventIdToTypeMap::Generate<PingArgs>();
        return s_Id;
    }
    int EventId() const override { return TheEventId(); }
};

// A second event class with its own id, for tests that check routing by id or nest one event
// inside another.
class PongArgs final : public CountedArgs
{
public:
    using CountedArgs::CountedArgs;
    static int TheEventId()
    {
        static const int s_Id = EventIdToTypeMap::Generate<PongArgs>();
        return s_Id;
    }
    int EventId() const override { return TheEventId(); }
};

}  // namespace VEX::Kestrel::Core

using namespace VEX::Kestrel::Core;

namespace
{

// A type of its own lets EXPECT_THROW tell a listener's exception from one raised by the bus.
struct ListenerFailure : std::runtime_error
{
    ListenerFailure() : std::runtime_error("listener failed") {}
};

// Keeps what it is given, recording the value of each released argument.
class KeepingReleaser : public IEventArgsReleaser
{
public:
    // Takes ownership. The value is read before the move, which leaves eventArgs null. The cast
    // requires every event sent through this releaser to derive from CountedArgs.
    void Release(std::unique_ptr<BaseEventArgs> eventArgs) override
    {
        released.push_back(static_cast<CountedArgs&>(*eventArgs).Value);
        kept.push_back(std::move(eventArgs));
    }
    std::vector<int> released;
    // Holding the arguments keeps them counted in s_Live, so an argument that was released can be
    // told from one that was destroyed.
    std::vector<std::unique_ptr<BaseEventArgs>> kept;
};

// A listener object: each member logs "<name>:<value>" when it hears an event.
struct Ear
{
    std::string name;
    std::vector<std::string>* log;
    // Optional extra step run after logging. Tests use it to send, throw or change listeners in
    // the middle of a dispatch.
    std::function<void(const std::any&, BaseEventArgs&)> also;

    void Hear(const std::any&, BaseEventArgs& e)
    {
        log->push_back(name + ":" + std::to_string(static_cast<CountedArgs&>(e).Value));
        if (also)
        {
            // Passes an empty sender, not the one received, so a hook must not rely on it.
            also(std::any(), e);
        }
    }
    // Builds a fresh delegate on each call. Removal works because delegates on the same object and
    // method compare equal. The delegate points at this Ear, so the Ear must stay in place while
    // it is registered.
    OnHearEvent Listener() { return OnHearEvent(this, &Ear::Hear); }
};

class EventModuleTest : public testing::Test
{
protected:
    // The main thread id has to come first, because setting the releaser and Init both fail
    // without it. The live count is static and carries over between tests, so it is reset here.
    void SetUp() override
    {
        CountedArgs::s_Live = 0;
        bus.SetMainThreadId(CurrentThreadId());
        bus.SetEventArgsReleaser(releaser);
        bus.Init();
    }

    // All ears write to the one log, which makes the order between listeners visible.
    Ear MakeEar(const std::string& name) { return Ear{name, &log, nullptr}; }
    static std::unique_ptr<PingArgs> Ping(int v) { return std::make_unique<PingArgs>(v); }
    // Runs one update on the calling thread, which is when queued events are dispatched.
    void Tick() { bus.Update(TimeStruct(0.016f, 0.016f, 1, 1)); }

    EventModule bus;
    std::shared_ptr<KeepingReleaser> releaser = std::make_shared<KeepingReleaser>();
    std::vector<std::string> log;
};

using Log = std::vector<std::string>;
using Ints = std::vector<int>;

}  // namespace

TEST_F(EventModuleTest, ListenersAreCalledPerRegistrationAndRemovedOnce)
{
    Ear a = MakeEar("a");
    Ear b = MakeEar("b");
    bus.AddEventListener(PingArgs::TheEventId(), a.Listener());
    bus.AddEventListener(PingArgs::TheEventId(), b.Listener());
    // Registering an equal delegate again adds a second entry, so a is called twice per event.
    bus.AddEventListener(PingArgs::TheEventId(), a.Listener());
    bus.SendEventNow({}, Ping(1));
    EXPECT_EQ(log, (Log{"a:1", "b:1", "a:1"}));

    log.clear();
    // The list a, b, a becomes b, a: one call removes one entry, and the remaining a keeps its
    // place after b.
    bus.RemoveEventListener(PingArgs::TheEventId(), a.Listener());  // the first equal entry
    bus.SendEventNow({}, Ping(2));
    EXPECT_EQ(log, (Log{"b:2", "a:2"}));

    log.clear();
    // Removing a listener that was never added, one added under another id, or one under an id
    // nobody uses does nothing and does not throw.
    Ear never = MakeEar("never");
    bus.RemoveEventListener(PingArgs::TheEventId(), never.Listener());
    bus.RemoveEventListener(PongArgs::TheEventId(), a.Listener());
    bus.RemoveEventListener(123456, a.Listener());
    bus.SendEventNow({}, Ping(3));
    EXPECT_EQ(log, (Log{"b:3", "a:3"}));
    EXPECT_EQ(releaser->released, (Ints{1, 2, 3}));
}

TEST_F(EventModuleTest, ListenersOnlyHearTheirOwnId)
{
    Ear a = MakeEar("ping");
    Ear b = MakeEar("pong");
    Ear far = MakeEar("far");
    bus.AddEventListener(PingArgs::TheEventId(), a.Listener());
    bus.AddEventListener(PongArgs::TheEventId(), b.Listener());
    // Listeners can be added under negative or large ids that no test class has. No event carries
    // these ids, so far stays silent.
    bus.AddEventListener(-7, far.Listener());
    bus.AddEventListener(100000, far.Listener());
    bus.SendEventNow({}, std::make_unique<PongArgs>(5));
    bus.SendEventNow({}, Ping(6));
    EXPECT_EQ(log, (Log{"pong:5", "ping:6"}));
}

TEST_F(EventModuleTest, EventWithoutListenersIsStillReleasedOnce)
{
    // The immediate event is released within its call and the queued one during the tick, which
    // gives the order 9, 10.
    bus.SendEventNow({}, Ping(9));
    bus.SendEvent({}, Ping(10));
    Tick();
    EXPECT_EQ(releaser->released, (Ints{9, 10}));
}

TEST_F(EventModuleTest, QueuedEventsWaitForTheTickAndKeepSenderAndOrder)
{
    std::vector<std::string> senders;
    auto listener = OnHearEvent::FromCallable(
        [&](const std::any& sender, BaseEventArgs& e)
        {
            // An event sent with {} has an empty sender, and any_cast on an empty std::any would
            // throw, hence the check.
            senders.push_back(sender.has_value() ? std::any_cast<std::string>(sender) : "none");
            log.push_back(std::to_string(static_cast<CountedArgs&>(e).Value));
        });
    bus.AddEventListener(PingArgs::TheEventId(), listener);
    bus.SendEvent(std::string("first"), Ping(1));
    bus.SendEvent({}, Ping(2));
    // SendEvent only queues: before the tick no listener has run and nothing has been released.
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(releaser->released.empty());
    Tick();
    EXPECT_EQ(log, (Log{"1", "2"}));
    EXPECT_EQ(senders, (Log{"first", "none"}));
    EXPECT_EQ(releaser->released, (Ints{1, 2}));
    // The first tick emptied the queue, so this one has nothing to deliver.
    Tick();
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(EventModuleTest, EventSentDuringATickWaitsForTheNextTick)
{
    Ear a = MakeEar("a");
    // Each event below 3 queues its successor: 1 sends 2, 2 sends 3, and 3 ends the chain. If a
    // tick also took events queued while it runs, the first one would log all three.
    a.also = [&](const std::any&, BaseEventArgs& e)
    {
        int v = static_cast<CountedArgs&>(e).Value;
        if (v < 3)
        {
            bus.SendEvent({}, Ping(v + 1));
        }
    };
    bus.AddEventListener(PingArgs::TheEventId(), a.Listener());
    bus.SendEvent({}, Ping(1));
    Tick();
    EXPECT_EQ(log, (Log{"a:1"}));
    Tick();
    EXPECT_EQ(log, (Log{"a:1", "a:2"}));
    Tick();
    EXPECT_EQ(log, (Log{"a:1", "a:2", "a:3"}));
}

TEST_F(EventModuleTest, NestedSendEventNowRunsBeforeTheListenerReturns)
{
    Ear outer1 = MakeEar("outer1");
    Ear outer2 = MakeEar("outer2");
    Ear inner = MakeEar("inner");
    // Sends a Pong from inside the Ping dispatch. Both Pong listeners finish before the next log
    // line is written, and only then does outer2 hear the Ping.
    outer1.also = [&](const std::any&, BaseEventArgs&)
    {
        bus.SendEventNow({}, std::make_unique<PongArgs>(2));
        log.push_back("outer1 returns");
    };
    bus.AddEventListener(PingArgs::TheEventId(), outer1.Listener());
    bus.AddEventListener(PingArgs::TheEventId(), outer2.Listener());
    bus.AddEventListener(PongArgs::TheEventId(), inner.Listener());
    bus.AddEventListener(PongArgs::TheEventId(), outer2.Listener());
    bus.SendEventNow({}, Ping(1));
    EXPECT_EQ(log, (Log{"outer1:1", "inner:2", "outer2:2", "outer1 returns", "outer2:1"}));
    // The inner event is released when its own dispatch ends, while the outer one is still
    // running, so 2 comes before 1.
    EXPECT_EQ(releaser->released, (Ints{2, 1}));
}

TEST_F(EventModuleTest, ChangesDuringADispatchCountFromTheNextOne)
{
    Ear first = MakeEar("first");
    Ear later = MakeEar("later");
    Ear added = MakeEar("added");
    // The guard limits the change to the first event. Without it, the second dispatch would add
    // another entry for added.
    first.also = [&](const std::any&, BaseEventArgs& e)
    {
        if (static_cast<CountedArgs&>(e).Value == 1)
        {
            bus.RemoveEventListener(PingArgs::TheEventId(), later.Listener());
            bus.AddEventListener(PingArgs::TheEventId(), added.Listener());
        }
    };
    bus.AddEventListener(PingArgs::TheEventId(), first.Listener());
    bus.AddEventListener(PingArgs::TheEventId(), later.Listener());
    bus.SendEventNow({}, Ping(1));
    // The running dispatch keeps the list it started with: later is still called although removed,
    // and added is not called yet.
    EXPECT_EQ(log, (Log{"first:1", "later:1"}));
    log.clear();
    bus.SendEventNow({}, Ping(2));
    EXPECT_EQ(log, (Log{"first:2", "added:2"}));
}

TEST_F(EventModuleTest, FailingListenerSkipsTheRestAndStillReleases)
{
    Ear a = MakeEar("a");
    Ear b = MakeEar("b");
    // Hear logs before it calls this hook, so a:1 is recorded even though the listener then
    // throws.
    a.also = [](const std::any&, BaseEventArgs&) { throw ListenerFailure(); };
    bus.AddEventListener(PingArgs::TheEventId(), a.Listener());
    bus.AddEventListener(PingArgs::TheEventId(), b.Listener());
    bus.AddEventListener(PingArgs::TheEventId(), b.Listener());
    // The exception passes through to the caller. Both entries of b come after a and are skipped,
    // yet the argument still reaches the releaser.
    EXPECT_THROW(bus.SendEventNow({}, Ping(1)), ListenerFailure);
    EXPECT_EQ(log, (Log{"a:1"}));
    EXPECT_EQ(releaser->released, (Ints{1}));

    // The shared snapshot was given back: the next dispatch works normally.
    a.also = nullptr;
    log.clear();
    bus.SendEventNow({}, Ping(2));
    EXPECT_EQ(log, (Log{"a:2", "b:2", "b:2"}));
}

TEST_F(EventModuleTest, FailureDuringATickDropsTheRestOfTheBatch)
{
    Ear a = MakeEar("a");
    a.also = [](const std::any&, BaseEventArgs& e)
    {
        if (static_cast<CountedArgs&>(e).Value == 1)
        {
            throw ListenerFailure();
        }
    };
    bus.AddEventListener(PingArgs::TheEventId(), a.Listener());
    bus.SendEvent({}, Ping(1));
    bus.SendEvent({}, Ping(2));
    bus.SendEvent({}, Ping(3));
    // The first event throws out of the tick, so 2 and 3 are neither heard nor released.
    EXPECT_THROW(Tick(), ListenerFailure);
    EXPECT_EQ(releaser->released, (Ints{1}));
    // The bus stays usable after the failure, and the tick below delivers only 4, not the dropped
    // events.
    bus.SendEvent({}, Ping(4));
    Tick();
    EXPECT_EQ(log, (Log{"a:1", "a:4"}));
    EXPECT_EQ(releaser->released, (Ints{1, 4}));
    // 2 and 3 never reached the releaser and were destroyed: only the released ones live.
    EXPECT_EQ(CountedArgs::s_Live, 2);
}

TEST_F(EventModuleTest, ShutDownDiscardsWaitingEventsAndLaterCallsFail)
{
    bus.SendEvent({}, Ping(1));
    bus.SendEvent({}, Ping(2));
    bus.ShutDown();
    // Waiting events are destroyed directly and bypass the releaser, which would have kept them
    // alive and counted.
    EXPECT_EQ(CountedArgs::s_Live, 0);
    EXPECT_TRUE(releaser->released.empty());
    EXPECT_EQ(ErrorOf<InvalidOperationException>([&] { bus.SendEvent({}, Ping(3)); }), "Already shut down.");
    EXPECT_EQ(ErrorOf<InvalidOperationException>([&] { Tick(); }), "Already shut down.");
    EXPECT_EQ(ErrorOf<InvalidOperationException>([&] { bus.ShutDown(); }), "Already shut down.");
    // A bus that was shut down cannot be started again, and Init reports this with its own
    // message.
    EXPECT_EQ(ErrorOf<InvalidOperationException>([&] { bus.Init(); }), "Trying to initialize twice.");
}

TEST_F(EventModuleTest, ShutDownFromAListenerLeavesTheRunningDispatchWhole)
{
    // Shutting down empties every list, which, like any change during a dispatch, counts from the
    // next dispatch; the tick then stops at its state check.
    Ear a = MakeEar("a");
    Ear b = MakeEar("b");
    a.also = [&](const std::any&, BaseEventArgs&) { bus.ShutDown(); };
    bus.AddEventListener(PingArgs::TheEventId(), a.Listener());
    bus.AddEventListener(PingArgs::TheEventId(), b.Listener());
    bus.SendEvent({}, Ping(1));
    bus.SendEvent({}, Ping(2));
    // The dispatch of 1 completes first, then the tick throws instead of going on to 2.
    EXPECT_EQ(ErrorOf<InvalidOperationException>([&] { Tick(); }), "Already shut down.");
    EXPECT_EQ(log, (Log{"a:1", "b:1"}));
    // Event 1 is released even though its listener shut the bus down. Event 2 is never released.
    EXPECT_EQ(releaser->released, (Ints{1}));
}

TEST_F(EventModuleTest, TickFromAListenerTakesOverTheBatch)
{
    Ear a = MakeEar("a");
    a.also = [&](const std::any&, BaseEventArgs& e)
    {
        // Without this guard the listener would also tick again for 9 and recurse without end.
        if (static_cast<CountedArgs&>(e).Value == 1)
        {
            bus.SendEvent({}, Ping(9));
            Tick();
        }
    };
    bus.AddEventListener(PingArgs::TheEventId(), a.Listener());
    bus.SendEvent({}, Ping(1));
    bus.SendEvent({}, Ping(2));
    Tick();
    // The inner tick dropped 2 (the batch it replaced) and dispatched 9.
    EXPECT_EQ(log, (Log{"a:1", "a:9"}));
    // 9 is released inside the inner tick, before the listener for 1 has returned.
    EXPECT_EQ(releaser->released, (Ints{9, 1}));
}

TEST_F(EventModuleTest, NullArgumentsFailWithTheirParameterNames)
{
    EXPECT_EQ(ErrorParamOf<ArgumentNullException>([&] { bus.AddEventListener(1, OnHearEvent()); }),
              "onHearEvent");
    // A nullptr converts to an empty delegate, so it is refused like the default-built one above.
    EXPECT_EQ(ErrorParamOf<ArgumentNullException>([&] { bus.RemoveEventListener(1, nullptr); }),
              "onHearEvent");
    // The reported name depends on the method: SendEvent says e, SendEventNow says eventArgs.
    EXPECT_EQ(ErrorParamOf<ArgumentNullException>([&] { bus.SendEvent({}, nullptr); }), "e");
    EXPECT_EQ(ErrorParamOf<ArgumentNullException>([&] { bus.SendEventNow({}, nullptr); }), "eventArgs");
    EXPECT_EQ(ErrorParamOf<ArgumentNullException>([&] { bus.SetEventArgsReleaser(nullptr); }), "value");
    // The refused null left the earlier releaser in place.
    EXPECT_EQ(bus.EventArgsReleaser(), releaser);
    // The refused null event was not queued, so this tick has nothing to release.
    Tick();
    EXPECT_TRUE(releaser->released.empty());
}

// Uses a bare bus instead of the fixture, whose SetUp would already have set the thread id and
// called Init.
TEST(EventModule, MainThreadAndStateChecks)
{
    EventModule bus;
    EXPECT_NE(bus.EventArgsReleaser(), nullptr);  // the default releaser
    EXPECT_EQ(ErrorOf<InvalidOperationException>([&] { bus.Init(); }), "Main thread ID not set yet.");
    // The argument is null as well, but the thread check comes first and decides the error.
    EXPECT_EQ(ErrorOf<InvalidOperationException>([&] { bus.SetEventArgsReleaser(nullptr); }),
              "Main thread ID not set yet.");
    bus.SetMainThreadId(CurrentThreadId());
    // The id can be set only once, and even the same value is refused.
    EXPECT_EQ(ErrorOf<InvalidOperationException>([&] { bus.SetMainThreadId(CurrentThreadId()); }),
              "Main thread ID has already been set.");

    // Before Init every state-checked operation fails; the releaser may already be set.
    auto listener = OnHearEvent::FromCallable([](const std::any&, BaseEventArgs&) {});
    // Needs the main thread id but not Init, unlike the calls below.
    bus.SetEventArgsReleaser(std::make_shared<DefaultEventArgsReleaser>());
    EXPECT_EQ(ErrorOf<InvalidOperationException>([&] { bus.AddEventListener(1, listener); }),
              "Not initialized.");
    EXPECT_EQ(ErrorOf<InvalidOperationException>([&] { bus.SendEvent({}, std::make_unique<PingArgs>()); }),
              "Not initialized.");
    EXPECT_EQ(ErrorOf<InvalidOperationException>([&] { bus.SendEventNow({}, std::make_unique<PingArgs>()); }),
              "Not initialized.");
    EXPECT_EQ(ErrorOf<InvalidOperationException>([&] { bus.Update(TimeStruct(0, 0, 0, 0)); }),
              "Not initialized.");
    // The failed calls above leave the bus able to initialise normally.
    bus.Init();
}

TEST_F(EventModuleTest, OtherThreadsMayOnlyQueue)
{
    // Written by the listener on whichever thread runs it, so the test can tell where delivery
    // happened.
    std::atomic<int> heardOn{0};
    auto listener =
        OnHearEvent::FromCallable([&](const std::any&, BaseEventArgs&) { heardOn = CurrentThreadId(); });
    bus.AddEventListener(PingArgs::TheEventId(), listener);
    const int mainId = CurrentThreadId();
    int workerId = 0;
    std::string nowError, addError, releaserError;
    // The worker stores its results in plain variables. The immediate join makes them visible
    // here, so they need no lock.
    std::thread(
        [&]
        {
            workerId = CurrentThreadId();
            // The argument is valid, so the wrong thread is the only reason for this call to fail.
            nowError = ErrorOf<InvalidOperationException>([&] { bus.SendEventNow({}, Ping(1)); });
            addError = ErrorOf<InvalidOperationException>([&] { bus.AddEventListener(1, listener); });
            releaserError = ErrorOf<InvalidOperationException>(
                [&] { bus.SetEventArgsReleaser(std::make_shared<DefaultEventArgsReleaser>()); });
            // The one call here that is allowed off the main thread. It queues the event and calls
            // no listener.
            bus.SendEvent({}, Ping(2));
        })
        .join();
    const std::string expected = "Current thread " + std::to_string(workerId) + " is not the main thread " +
                                 std::to_string(mainId) + ".";
    EXPECT_EQ(nowError, expected);
    EXPECT_EQ(addError, expected);
    EXPECT_EQ(releaserError, expected);
    EXPECT_EQ(bus.EventArgsReleaser(), releaser);
    // Neither the refused Ping(1) nor the queued Ping(2) has reached the releaser at this point.
    EXPECT_TRUE(releaser->released.empty());
    Tick();
    // The event was sent by the worker but is heard on the thread that ticks.
    EXPECT_EQ(heardOn.load(), mainId);
    EXPECT_EQ(releaser->released, (Ints{2}));
}

TEST_F(EventModuleTest, SendersOnManyThreadsWhileTicking)
{
    constexpr int kThreads = 4;
    constexpr int kPerThread = 5000;
    // Starts at -1 so that the first value, 0, counts as in order. These plain variables need no
    // lock because the listener runs only inside Tick, on the test's own thread.
    std::vector<int> lastSeen(kThreads, -1);
    int outOfOrder = 0;
    int heard = 0;
    auto listener = OnHearEvent::FromCallable(
        [&](const std::any& sender, BaseEventArgs& e)
        {
            int t = std::any_cast<int>(sender);
            int v = static_cast<CountedArgs&>(e).Value;
            // Values from one sender must keep rising. Nothing is checked between senders, whose
            // events may interleave freely.
            if (v <= lastSeen[t])
            {
                ++outOfOrder;
            }
            lastSeen[t] = v;
            ++heard;
        });
    bus.AddEventListener(PingArgs::TheEventId(), listener);
    // The fixture's releaser would keep all 20000 arguments alive, and the final count of 0 live
    // instances could not hold.
    bus.SetEventArgsReleaser(std::make_shared<DefaultEventArgsReleaser>());
    std::atomic<int> done{0};
    std::vector<std::thread> senders;
    for (int t = 0; t < kThreads; ++t)
    {
        senders.emplace_back(
            [&, t]
            {
                for (int i = 0; i < kPerThread; ++i)
                {
                    // t is stored in the std::any as an int, the exact type the listener's
                    // any_cast asks for.
                    bus.SendEvent(t, Ping(i));
                }
                // Counted after the thread's last send, so once done reaches 4 every event has
                // been queued.
                ++done;
            });
    }
    // Ticks while the senders are still queuing, so taking a batch and adding to the queue
    // overlap.
    while (done.load() < kThreads)
    {
        Tick();
    }
    for (auto& th : senders)
    {
        th.join();
    }
    // Events queued after the last tick in the loop began are still waiting, and this tick
    // delivers them.
    Tick();
    // 4 threads with 5000 events each make 20000, so a lost or repeated event would show here.
    EXPECT_EQ(heard, kThreads * kPerThread);
    EXPECT_EQ(outOfOrder, 0);
    EXPECT_EQ(CountedArgs::s_Live, 0);
}
