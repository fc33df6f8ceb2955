// Dispatching queued events through EventModule::Update against a plain loop that calls the same
// listeners through std::function, over the same event arguments.
#include <any>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "Bench.h"
#include "framework/core/EventIdToTypeMap.h"
#include "framework/core/EventModule.h"
#include "framework/core/ThreadId.h"

namespace VEX::Kestrel::Core
{

template <int N>
class BenchEventArgs final : public BaseEventArgs
{
public:
    static int TheEventId()
    {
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

constexpr int kEvents = 1000000;
constexpr int kKinds = 4;
constexpr int kListenersPerKind = 2;

struct Counter
{
    long sum = 0;
    void Hear(const std::any&, BaseEventArgs& e) { sum += e.EventId(); }
};

// Hands released arguments back for the next run, as the game's pooling releaser does.
class CollectingReleaser : public IEventArgsReleaser
{
public:
    void Release(std::unique_ptr<BaseEventArgs> eventArgs) override { args.push_back(std::move(eventArgs)); }
    std::vector<std::unique_ptr<BaseEventArgs>> args;
};

template <int... N>
std::vector<std::unique_ptr<BaseEventArgs>> MakeArgs(std::integer_sequence<int, N...>)
{
    std::vector<std::unique_ptr<BaseEventArgs>> args;
    args.reserve(kEvents);
    for (int i = 0; i < kEvents / kKinds; ++i)
    {
        (args.push_back(std::make_unique<BenchEventArgs<N>>()), ...);
    }
    return args;
}

template <int... N>
std::vector<int> KindIds(std::integer_sequence<int, N...>)
{
    return {BenchEventArgs<N>::TheEventId()...};
}

double Seconds(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

KESTREL_BENCHMARK("event_dispatch",
                  []
                  {
                      const std::vector<int> ids = KindIds(std::make_integer_sequence<int, kKinds>{});
                      std::vector<Counter> counters(kKinds * kListenersPerKind);
                      const std::any sender;

                      EventModule bus;
                      bus.SetMainThreadId(CurrentThreadId());
                      auto releaser = std::make_shared<CollectingReleaser>();
                      releaser->args = MakeArgs(std::make_integer_sequence<int, kKinds>{});
                      bus.SetEventArgsReleaser(releaser);
                      bus.Init();

                      // The baseline: per event id, the same listeners as std::function in a plain table.
                      int maxId = 0;
                      for (int id : ids)
                      {
                          maxId = std::max(maxId, id);
                      }
                      std::vector<std::vector<std::function<void(const std::any&, BaseEventArgs&)>>> table(
                          maxId + 1);
                      for (int k = 0; k < kKinds; ++k)
                      {
                          for (int l = 0; l < kListenersPerKind; ++l)
                          {
                              Counter* c = &counters[k * kListenersPerKind + l];
                              bus.AddEventListener(ids[k], OnHearEvent(c, &Counter::Hear));
                              table[ids[k]].push_back([c](const std::any& s, BaseEventArgs& e)
                                                      { c->Hear(s, e); });
                          }
                      }

                      std::vector<std::unique_ptr<BaseEventArgs>> spare;
                      spare.reserve(kEvents);
                      double ours = 1e300;
                      double base = 1e300;
                      for (int rep = 0; rep < 7; ++rep)
                      {
                          // Untimed: queue the arguments released by the previous run; keep both vectors'
                          // memory.
                          spare.swap(releaser->args);
                          for (auto& a : spare)
                          {
                              bus.SendEvent(sender, std::move(a));
                          }
                          spare.clear();
                          auto t0 = std::chrono::steady_clock::now();
                          bus.Update(TimeStruct(0.016f, 0.016f, 0, 0));
                          ours = std::min(ours, Seconds(t0));

                          std::vector<std::unique_ptr<BaseEventArgs>>& events = releaser->args;
                          t0 = std::chrono::steady_clock::now();
                          for (const auto& e : events)
                          {
                              for (const auto& listener : table[e->EventId()])
                              {
                                  listener(sender, *e);
                              }
                          }
                          base = std::min(base, Seconds(t0));
                      }
                      long total = 0;
                      for (const Counter& c : counters)
                      {
                          total += c.sum;
                      }
                      KestrelBench::DoNotOptimize(total);
                      return KestrelBench::Result{ours * 1e9 / kEvents, "ns/event", base * 1e9 / kEvents,
                                                  "std_function_loop", false};
                  });
