// Dispatching queued events through EventModule::Update against a plain loop that calls the same
// listeners through std::function, over the same event arguments; and sending them from another
// thread against a mutex-guarded vector.
#include <any>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "Bench.h"
#include "kestrel/framework/core/EventIdToTypeMap.h"
#include "kestrel/framework/core/EventModule.h"
#include "kestrel/framework/core/ThreadId.h"

namespace VEX::Kestrel::Core
{

// Each N gives a separate type and so a separate event id, which lets the helpers below make the
// kinds from an integer sequence instead of four hand-written classes.
template <int N>
class BenchEventArgs final : public BaseEventArgs
{
public:
    static int TheEventId()
    {
        // Generated on the first call for each N and kept from then on, so the listener tables and
        // every later EventId() use the same number.
        static const int s_Id = EventIdToTypeMap::Generate<BenchEventArgs>();
        return s_Id;
    }
    int EventId() const override { return TheEventId(); }
    int Value = N;
};

}  // namespace VEX::Kestrel::Core

namespace
{

using namespace VEX::Kestrel::Core;

// Keep this a multiple of kKinds: MakeArgs makes kEvents / kKinds rounds of one event per kind
// (250000 * 4), and a remainder would be left out while the per-event figure still divides by
// kEvents.
constexpr int kEvents = 1000000;
constexpr int kKinds = 4;
constexpr int kListenersPerKind = 2;

struct Counter
{
    long sum = 0;
    // Adding the id makes the result depend on each event heard, so the calls have a visible
    // effect on both sides.
    void Hear(const std::any&, BaseEventArgs& e) { sum += e.EventId(); }
};

// Hands released arguments back for the next run, as the game's pooling releaser does.
class CollectingReleaser : public IEventArgsReleaser
{
public:
    // Takes ownership and only stores the pointer, so no argument is freed inside a timed run.
    void Release(std::unique_ptr<BaseEventArgs> eventArgs) override { args.push_back(std::move(eventArgs)); }
    std::vector<std::unique_ptr<BaseEventArgs>> args;
};

template <int... N>
std::vector<std::unique_ptr<BaseEventArgs>> MakeArgs(std::integer_sequence<int, N...>)
{
    std::vector<std::unique_ptr<BaseEventArgs>> args;
    args.reserve(kEvents);
    // The fold pushes one event of each kind per round, so kinds come interleaved as 0, 1, 2, 3,
    // 0, 1 and not in long blocks of one kind.
    for (int i = 0; i < kEvents / kKinds; ++i)
    {
        (args.push_back(std::make_unique<BenchEventArgs<N>>()), ...);
    }
    return args;
}

template <int... N>
std::vector<int> KindIds(std::integer_sequence<int, N...>)
{
    // A braced list is evaluated left to right, so element k is the id of BenchEventArgs<k>.
    return {BenchEventArgs<N>::TheEventId()...};
}

double Seconds(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

KESTREL_BENCHMARK(
    "event_dispatch",
    []
    {
        const std::vector<int> ids = KindIds(std::make_integer_sequence<int, kKinds>{});
        // Sized once and declared before the bus: the bus and the table both keep pointers to
        // these elements, so the vector must not grow or go away while they are in use.
        std::vector<Counter> counters(kKinds * kListenersPerKind);
        const std::any sender;

        EventModule bus;
        bus.SetMainThreadId(CurrentThreadId());
        auto releaser = std::make_shared<CollectingReleaser>();
        // Seeds the first run, which takes its events from the releaser just as later runs do.
        releaser->args = MakeArgs(std::make_integer_sequence<int, kKinds>{});
        bus.SetEventArgsReleaser(releaser);
        bus.Init();

        // The baseline: per event id, the same listeners as std::function in a plain table.
        int maxId = 0;
        for (int id : ids)
        {
            maxId = std::max(maxId, id);
        }
        // Indexed directly by event id, hence one slot more than the largest: ids 3, 5, 6 and 8
        // would need 9 slots, the unused ones staying empty.
        std::vector<std::vector<std::function<void(const std::any&, BaseEventArgs&)>>> table(maxId + 1);
        for (int k = 0; k < kKinds; ++k)
        {
            for (int l = 0; l < kListenersPerKind; ++l)
            {
                // Kind 2, listener 1 gets counter 2 * 2 + 1 = 5; the bus and the table share it,
                // so both sides do the same work.
                Counter* c = &counters[k * kListenersPerKind + l];
                bus.AddEventListener(ids[k], OnHearEvent(c, &Counter::Hear));
                table[ids[k]].push_back([c](const std::any& s, BaseEventArgs& e) { c->Hear(s, e); });
            }
        }

        std::vector<std::unique_ptr<BaseEventArgs>> spare;
        spare.reserve(kEvents);
        auto [ours, base] = KestrelBench::Alternate(
            15,
            [&]
            {
                // Untimed: queue the arguments released by the previous run; keep both
                // vectors' memory.
                spare.swap(releaser->args);
                for (auto& a : spare)
                {
                    bus.SendEvent(sender, std::move(a));
                }
                // Drops the moved-from pointers. Without this the next swap would put a million
                // nulls into releaser->args, which the baseline loop dereferences.
                spare.clear();
                auto t0 = std::chrono::steady_clock::now();
                bus.Update(TimeStruct(0.016f, 0.016f, 0, 0));
                return Seconds(t0);
            },
            [&]
            {
                // Reads the events in place without taking them, so they are still there for the
                // next bus run to queue.
                for (const auto& e : releaser->args)
                {
                    for (const auto& listener : table[e->EventId()])
                    {
                        listener(sender, *e);
                    }
                }
            });
        long total = 0;
        for (const Counter& c : counters)
        {
            total += c.sum;
        }
        KestrelBench::DoNotOptimize(total);
        // A run of 0.05 s is 50 ns per event, and that covers both listeners of the event.
        auto perEvent = [](double seconds) { return seconds * 1e9 / kEvents; };
        return KestrelBench::Compare("ns/event", "std_function_loop", KestrelBench::Better::Lower,
                                     KestrelBench::Map(ours, perEvent), KestrelBench::Map(base, perEvent));
    });

namespace
{

constexpr int kSent = 200000;

// The plain peer of SendEvent: a mutex-guarded vector the sender appends to and the main thread
// swaps out and dispatches through the same listener table.
struct LockedQueue
{
    std::mutex mutex;
    std::vector<std::pair<std::any, std::unique_ptr<BaseEventArgs>>> waiting;
};

// A sender thread makes and sends kSent events while the main thread ticks until it has heard
// them all; the time runs from the thread's start to the last event heard.
template <class Send, class Drain>
double SendAndDrain(Send send, Drain drain, const long& heard, long want)
{
    auto t0 = std::chrono::steady_clock::now();
    std::thread sender(
        [&]
        {
            for (int i = 0; i < kSent; ++i)
            {
                send(i);
            }
        });
    // Spins without sleeping, and a drain may find nothing. The count is a plain long because the
    // drains that raise it run on this thread; the loop ends only once all the wanted events are
    // heard.
    while (heard < want)
    {
        drain();
    }
    // Read before the join, so waiting for the thread to exit is not counted. The join must still
    // come before returning, as the thread uses this function's parameters by reference.
    double seconds = Seconds(t0);
    sender.join();
    return seconds;
}

}  // namespace

// SendEvent from another thread, the queue and the main thread's dispatch included, against a
// mutex-guarded vector of the same events dispatched through std::function.
KESTREL_BENCHMARK(
    "event_send",
    []
    {
        const std::vector<int> ids = KindIds(std::make_integer_sequence<int, kKinds>{});
        const std::any sender;
        long oursHeard = 0;
        long plainHeard = 0;
        struct Listener
        {
            long* heard;
            void Hear(const std::any&, BaseEventArgs&) { ++*heard; }
        };
        // Declared before the bus, which keeps a pointer to it, so it is destroyed after the bus.
        Listener ourListener{&oursHeard};

        EventModule bus;
        bus.SetMainThreadId(CurrentThreadId());
        bus.Init();
        int maxId = 0;
        for (int id : ids)
        {
            maxId = std::max(maxId, id);
            // One listener per kind here, so each event raises the count by one and kSent events
            // reach exactly kSent.
            bus.AddEventListener(id, OnHearEvent(&ourListener, &Listener::Hear));
        }
        std::vector<std::vector<std::function<void(const std::any&, BaseEventArgs&)>>> table(maxId + 1);
        for (int id : ids)
        {
            table[id].push_back([&plainHeard](const std::any&, BaseEventArgs&) { ++plainHeard; });
        }
        auto make = [](int i) -> std::unique_ptr<BaseEventArgs>
        {
            // A template argument must be a constant, so the switch turns the running number into
            // a type: i = 6 gives kind 2.
            switch (i % kKinds)
            {
                case 0:
                    return std::make_unique<BenchEventArgs<0>>();
                case 1:
                    return std::make_unique<BenchEventArgs<1>>();
                case 2:
                    return std::make_unique<BenchEventArgs<2>>();
                default:
                    return std::make_unique<BenchEventArgs<3>>();
            }
        };
        // With a fifth kind, remainder 4 would fall into the default case and be sent as kind 3.
        static_assert(kKinds == 4);

        LockedQueue locked;
        std::vector<std::pair<std::any, std::unique_ptr<BaseEventArgs>>> taken;
        const TimeStruct frame(0.016f, 0.016f, 0, 0);
        auto [ours, plain] = KestrelBench::Alternate(
            15,
            [&]
            {
                // Without the reset the count would still stand at kSent from the run before, and
                // the drain loop would end at once.
                oursHeard = 0;
                return SendAndDrain([&](int i) { bus.SendEvent(sender, make(i)); },
                                    [&] { bus.Update(frame); }, oursHeard, kSent);
            },
            [&]
            {
                plainHeard = 0;
                return SendAndDrain(
                    [&](int i)
                    {
                        // Made before the lock is taken, so the allocation does not hold up the
                        // main thread.
                        auto e = make(i);
                        std::lock_guard<std::mutex> guard(locked.mutex);
                        locked.waiting.emplace_back(sender, std::move(e));
                    },
                    [&]
                    {
                        {
                            std::lock_guard<std::mutex> guard(locked.mutex);
                            // Only the swap happens under the lock; the sender can go on appending
                            // while the batch is dispatched.
                            taken.swap(locked.waiting);
                        }
                        for (auto& [from, e] : taken)
                        {
                            for (const auto& listener : table[e->EventId()])
                            {
                                listener(from, *e);
                            }
                        }
                        // Frees the batch within the timed run and keeps the capacity. The vector
                        // must be empty before the next swap, or these events would go back into
                        // the queue and be heard twice.
                        taken.clear();
                    },
                    plainHeard, kSent);
            });
        // Covers making, queueing and dispatching together: 0.02 s for 200000 events is 100 ns
        // each.
        auto perEvent = [](double seconds) { return seconds * 1e9 / kSent; };
        return KestrelBench::Compare("ns/event", "mutex_vector_std_function", KestrelBench::Better::Lower,
                                     KestrelBench::Map(ours, perEvent), KestrelBench::Map(plain, perEvent));
    });
