// Counts heap allocations made while the event bus dispatches: none once it has warmed up.
#include <gtest/gtest.h>

#include <any>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "kestrel/framework/core/EventIdToTypeMap.h"
#include "kestrel/framework/core/EventModule.h"
#include "kestrel/framework/core/ThreadId.h"
#include "support/counting/CountingAllocator.h"

using KestrelTest::AllocationsDuring;

namespace VEX::Kestrel::Core
{

// Measures heap allocations while listeners are copied and while an event bus dispatches queued
// and immediate events. Arguments circulate: they are taken from the releaser's pool, sent, and
// handed back through Release after dispatch. Two unmeasured rounds let the pool and queues grow,
// and a third must then allocate nothing. The listeners' sums confirm that the events were really
// delivered.
class TickArgs final : public BaseEventArgs
{
public:
    static int TheEventId()
    {
        // A function-local static, so Generate runs once, on first use, and later calls return the
        // same id.
        static const int s_Id = EventIdToTypeMap::Generate<TickArgs>();
        return s_Id;
    }
    int EventId() const override { return TheEventId(); }
    int Value = 0;
};

}  // namespace VEX::Kestrel::Core

using namespace VEX::Kestrel::Core;

namespace
{

// Returns released arguments to a pool, as the game's releaser does.
class PoolingReleaser : public IEventArgsReleaser
{
public:
    // Reserved up front so that returning arguments does not grow the vector; a round has 1000
    // events queued at once, well under 4096.
    PoolingReleaser() { pool.reserve(4096); }
    void Release(std::unique_ptr<BaseEventArgs> eventArgs) override { pool.push_back(std::move(eventArgs)); }
    std::unique_ptr<BaseEventArgs> Take()
    {
        // Allocates only when nothing has been returned yet, which is meant to happen during
        // warm-up.
        if (pool.empty())
        {
            return std::make_unique<TickArgs>();
        }
        auto a = std::move(pool.back());
        pool.pop_back();
        return a;
    }
    std::vector<std::unique_ptr<BaseEventArgs>> pool;
};

struct Counter
{
    long sum = 0;
    // Value stays 0 in these tests, so the added 1 makes sum a count of calls.
    void Hear(const std::any&, BaseEventArgs& e) { sum += static_cast<TickArgs&>(e).Value + 1; }
};

long s_FreeSum = 0;
void FreeHear(const std::any&, BaseEventArgs&)
{
    ++s_FreeSum;
}

}  // namespace

// Guards the zero checks below: a counter that never counted would let them pass.
TEST(EventDispatchAllocation, CounterSeesAllocations)
{
    // Through a volatile pointer, so the compiler may not fold the new/delete pair away.
    static int* volatile probe;
    EXPECT_EQ(AllocationsDuring([] { probe = new int(1); }), 1);
    delete probe;
}

TEST(EventDispatchAllocation, CopyingAListenerAllocatesNothing)
{
    Counter c;
    long calls = 0;
    const OnHearEvent member(&c, &Counter::Hear);
    const OnHearEvent free(&FreeHear);
    const OnHearEvent callable =
        OnHearEvent::FromCallable([&calls](const std::any&, BaseEventArgs&) { ++calls; });
    // Stored and checked afterwards, so that the assertion runs outside the measured code.
    bool equal = false;
    EXPECT_EQ(AllocationsDuring(
                  [&]
                  {
                      OnHearEvent a = member, b = free, d = callable;
                      equal = a == member && b == free && d == callable;
                  }),
              0);
    EXPECT_TRUE(equal);
}

TEST(EventDispatchAllocation, DispatchAllocatesNothingOnceWarm)
{
    EventModule bus;
    bus.SetMainThreadId(CurrentThreadId());
    auto releaser = std::make_shared<PoolingReleaser>();
    bus.SetEventArgsReleaser(releaser);
    bus.Init();

    Counter a, b;
    long lambdaSum = 0;
    bus.AddEventListener(TickArgs::TheEventId(), OnHearEvent(&a, &Counter::Hear));
    bus.AddEventListener(TickArgs::TheEventId(), OnHearEvent(&FreeHear));
    bus.AddEventListener(TickArgs::TheEventId(), OnHearEvent(&b, &Counter::Hear));
    bus.AddEventListener(
        TickArgs::TheEventId(),
        OnHearEvent::FromCallable([&lambdaSum](const std::any&, BaseEventArgs&) { ++lambdaSum; }));
    const std::any sender = &bus;  // a pointer sender is held inline by std::any

    // Queued events wait for Update, while immediate ones are dispatched inside the call. One
    // round of 1000 therefore delivers 2000 events to each listener.
    auto round = [&](int events)
    {
        for (int i = 0; i < events; ++i)
        {
            bus.SendEvent(sender, releaser->Take());
        }
        bus.Update(TimeStruct(0.016f, 0.016f, 0, 0));
        for (int i = 0; i < events; ++i)
        {
            bus.SendEventNow(sender, releaser->Take());
        }
    };
    round(1000);
    round(1000);  // both queues have reached their size

    EXPECT_EQ(AllocationsDuring([&] { round(1000); }), 0);
    // Three rounds of 2000 events, warm-up included, give 6000 calls per listener.
    EXPECT_EQ(a.sum, 6000);
    EXPECT_EQ(b.sum, 6000);
    EXPECT_EQ(lambdaSum, 6000);
    EXPECT_EQ(s_FreeSum, 6000);
}
