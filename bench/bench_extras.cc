// The framework extras under load: the red-dot tick against recomputing the changed leaves'
// ancestors by hand over plain arrays, the string-keyed leaf update against a plain map, and the
// keyed min-priority queue against std::priority_queue fed the same priorities and changes.
#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <queue>
#include <random>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "Bench.h"
#include "kestrel/framework/core/MinPriorityQueue.h"
#include "kestrel/framework/core/RedDotModule.h"

namespace
{

using namespace VEX::Kestrel::Core;
using namespace VEX::Kestrel::Core::RedDot;
using Clock = std::chrono::steady_clock;

// ---- red-dot tick ----

constexpr int kLeaves = 10000;
// Leaf i feeds node i % kLevel1. 10000 leaves make 11 full rounds of 900 plus 100 more, so the
// first 100 sums have 12 leaves and the other 800 have 11.
constexpr int kLevel1 = 900;  // Sum over about 11 leaves each
// The shared node gives level 1 nodes 0, 10, 20 and so on two parents, so a change there reaches
// the upper levels by two paths and each side has to cope with a node reached twice.
constexpr int kLevel2 = 90;   // Or over 10 level-1 nodes, overlapping the next group by one
constexpr int kLevel3 = 9;    // Sum over 10 level-2 nodes
// 900 + 90 + 9 + 1 = 1000.
constexpr int kNonLeaves = kLevel1 + kLevel2 + kLevel3 + 1;  // and one root over level 3
constexpr int kChangedPerTick = 100;
constexpr int kTicks = 2000;
constexpr int kTickRepeats = 9;

// One graph for both sides: nodes 0..kLeaves-1 are the leaves, the non-leaves follow in an order
// where every node comes after its dependencies.
struct GraphShape
{
    // Indexed by node, so the key of non-leaf n is at kLeaves + n, while operation and
    // dependencies are indexed by n itself.
    std::vector<std::string> keys;
    std::vector<NonLeafOperation> operation;      // per non-leaf
    std::vector<std::vector<int>> dependencies;   // per non-leaf, node indices
    std::vector<std::vector<int>> changedLeaves;  // per tick
};

// Built on the first call and shared by both red-dot benchmarks. They call it before any clock
// starts, so building the graph is not part of a measured time.
const GraphShape& Shape()
{
    static const GraphShape s_Shape = []
    {
        GraphShape g;
        for (int i = 0; i < kLeaves; ++i)
        {
            g.keys.push_back("leaf." + std::to_string(i));
        }
        // Pushes to three vectors in step, which keeps key kLeaves + n, operation n and
        // dependencies n about the same node. Nodes must be added level by level, since HandGraph
        // computes them in this order.
        auto add = [&](const std::string& key, NonLeafOperation op, std::vector<int> deps)
        {
            g.keys.push_back(key);
            g.operation.push_back(op);
            g.dependencies.push_back(std::move(deps));
        };
        const int level1 = kLeaves;
        const int level2 = level1 + kLevel1;
        const int level3 = level2 + kLevel2;
        for (int j = 0; j < kLevel1; ++j)
        {
            std::vector<int> deps;
            // Strides through the leaves: sum 5 takes leaves 5, 905, 1805 and so on up to 9905.
            for (int i = j; i < kLeaves; i += kLevel1)
            {
                deps.push_back(i);
            }
            add("sum1." + std::to_string(j), NonLeafOperation::Sum, deps);
        }
        for (int k = 0; k < kLevel2; ++k)
        {
            std::vector<int> deps;
            for (int j = 0; j < 10; ++j)
            {
                deps.push_back(level1 + 10 * k + j);
            }
            // The eleventh dependency is the first node of the next group. The modulo wraps the
            // last group round: for k = 89, (890 + 10) % 900 is 0, so it shares node 0 with the
            // first group.
            deps.push_back(level1 + (10 * k + 10) % kLevel1);
            add("or2." + std::to_string(k), NonLeafOperation::Or, deps);
        }
        for (int m = 0; m < kLevel3; ++m)
        {
            std::vector<int> deps;
            for (int k = 0; k < 10; ++k)
            {
                deps.push_back(level2 + 10 * m + k);
            }
            add("sum3." + std::to_string(m), NonLeafOperation::Sum, deps);
        }
        std::vector<int> top;
        for (int m = 0; m < kLevel3; ++m)
        {
            top.push_back(level3 + m);
        }
        add("root", NonLeafOperation::Sum, top);

        // The fixed seed makes every run of the benchmark change the same leaves in the same
        // ticks.
        std::mt19937 rng(20240611);
        std::vector<int> all(kLeaves);
        for (int i = 0; i < kLeaves; ++i)
        {
            all[static_cast<size_t>(i)] = i;
        }
        for (int t = 0; t < kTicks; ++t)
        {
            // 100 distinct leaves per tick.
            for (int i = 0; i < kChangedPerTick; ++i)
            {
                // The first steps of a Fisher-Yates shuffle: slot i is swapped with a slot from i
                // to the end, so a leaf already picked can't be picked again in this tick. The
                // array stays a permutation of all leaves, so the next tick can start from it
                // without a reset.
                std::swap(all[static_cast<size_t>(i)], all[static_cast<size_t>(i) + rng() % (kLeaves - i)]);
            }
            g.changedLeaves.emplace_back(all.begin(), all.begin() + kChangedPerTick);
        }
        return g;
    }();
    return s_Shape;
}

// The new value for a leaf at a tick: always different from the old one.
int32_t NextValue(int32_t old, int tick)
{
    // A leaf at 0 becomes 1, 2 or 3 and any other leaf goes back to 0. At tick 4 a leaf at 0
    // becomes 1 + 4 % 3 = 2. Since the value always changes, neither side can skip a set as having
    // no effect.
    return old == 0 ? 1 + tick % 3 : 0;
}

// What a developer would write by hand: flat arrays, the non-leaves numbered in dependency order,
// the ones above the changed leaves marked in a bit set and each computed once.
class HandGraph
{
public:
    // Flattens the graph into two pairs of arrays, one from each non-leaf to its dependencies and
    // one from each node to the non-leaves that use it. In both, the list of entry x runs from
    // Start[x] up to but not including Start[x + 1].
    explicit HandGraph(const GraphShape& g)
    {
        const size_t count = g.keys.size();
        m_Values.assign(count, 0);
        m_RevStart.assign(count + 1, 0);
        m_DepStart.push_back(0);
        for (size_t n = 0; n < g.dependencies.size(); ++n)
        {
            for (int d : g.dependencies[n])
            {
                m_DepList.push_back(d);
                // Counts the users of node d one slot to the right, so that the running sum below
                // turns the counts into start positions. If nodes 0 and 1 have 1 and 2 users, 0,
                // 1, 2 becomes 0, 1, 3, and node 1 owns slots 1 and 2.
                ++m_RevStart[static_cast<size_t>(d) + 1];
            }
            m_DepStart.push_back(static_cast<int>(m_DepList.size()));
            m_IsSum.push_back(g.operation[n] == NonLeafOperation::Sum ? 1 : 0);
        }
        for (size_t i = 0; i < count; ++i)
        {
            m_RevStart[i + 1] += m_RevStart[i];
        }
        m_RevList.resize(m_DepList.size());
        // A write cursor for each node, starting at its first slot. It is a copy because
        // m_RevStart must keep the starts for Tick. The last element is only an end mark, so it is
        // left out.
        std::vector<int> fill(m_RevStart.begin(), m_RevStart.end() - 1);
        for (size_t n = 0; n < g.dependencies.size(); ++n)
        {
            for (int d : g.dependencies[n])
            {
                // Stores the node index, not the non-leaf number, so Tick can look up the users of
                // this entry in m_RevStart in turn.
                m_RevList[static_cast<size_t>(fill[static_cast<size_t>(d)]++)] =
                    kLeaves + static_cast<int>(n);
            }
        }
    }

    int32_t& Value(int node) { return m_Values[static_cast<size_t>(node)]; }

    // Records the leaf for the next Tick and leaves its ancestors out of date until then. Setting
    // the value it already has does nothing. A leaf changed twice before a tick is listed twice,
    // which costs a second look at its users but no second computation.
    void SetLeaf(int leaf, int32_t value)
    {
        if (m_Values[static_cast<size_t>(leaf)] != value)
        {
            m_Values[static_cast<size_t>(leaf)] = value;
            m_Changed.push_back(leaf);
        }
    }

    void Tick()
    {
        // Mark every non-leaf above the changed leaves in a bit set; the non-leaves are numbered
        // in dependency order, so walking the set bits upwards computes each after its
        // dependencies.
        for (int leaf : m_Changed)
        {
            // Climbs from the leaf with an explicit stack, which is empty again before the next
            // leaf starts. The vector keeps its capacity, so later ticks rarely need to allocate.
            m_Stack.push_back(leaf);
            while (!m_Stack.empty())
            {
                int node = m_Stack.back();
                m_Stack.pop_back();
                for (int r = m_RevStart[static_cast<size_t>(node)];
                     r < m_RevStart[static_cast<size_t>(node) + 1]; ++r)
                {
                    size_t above = static_cast<size_t>(m_RevList[static_cast<size_t>(r)] - kLeaves);
                    uint64_t bit = uint64_t{1} << (above % 64);
                    // A node is pushed only when its bit is first set, so each non-leaf is climbed
                    // from at most once per tick, however many changed leaves lie below it.
                    // Without the test, shared ancestors such as the root would be walked again
                    // for each path.
                    if ((m_Marked[above / 64] & bit) == 0)
                    {
                        m_Marked[above / 64] |= bit;
                        m_Stack.push_back(kLeaves + static_cast<int>(above));
                    }
                }
            }
        }
        m_Changed.clear();
        for (size_t word = 0; word < m_Marked.size(); ++word)
        {
            // Works on a copy of the word and clears its lowest set bit each round: 1100 in binary
            // gives position 2, then becomes 1000 and gives position 3. The root, non-leaf 999, is
            // bit 39 of word 15, so it comes last.
            for (uint64_t bits = m_Marked[word]; bits != 0; bits &= bits - 1)
            {
                size_t n = word * 64 + static_cast<size_t>(std::countr_zero(bits));
                m_Values[kLeaves + n] = Compute(n);
            }
            // Leaves the set empty for the next tick. A bit left over would make the climb stop
            // early at that node and miss the ancestors above it.
            m_Marked[word] = 0;
        }
    }

private:
    // Reads the dependencies' current values, so they must already be up to date. Tick guarantees
    // this by going through the non-leaves in ascending order.
    int32_t Compute(size_t n) const
    {
        if (m_IsSum[n])
        {
            // Added up in 64 bits and only then clamped, so a sum outside the int32_t range ends
            // at the nearest limit instead of overflowing. Clamping after each addition could give
            // another result when the signs are mixed.
            int64_t total = 0;
            for (int d = m_DepStart[n]; d < m_DepStart[n + 1]; ++d)
            {
                total += m_Values[static_cast<size_t>(m_DepList[static_cast<size_t>(d)])];
            }
            return static_cast<int32_t>(std::clamp<int64_t>(total, std::numeric_limits<int32_t>::min(),
                                                            std::numeric_limits<int32_t>::max()));
        }
        // The first dependency that isn't zero decides the result, so the rest are not read. The
        // result is 1 whatever that value was: a sum of 7 below still counts as 1 in the level
        // above.
        for (int d = m_DepStart[n]; d < m_DepStart[n + 1]; ++d)
        {
            if (m_Values[static_cast<size_t>(m_DepList[static_cast<size_t>(d)])] != 0)
            {
                return 1;
            }
        }
        return 0;
    }

    std::vector<int32_t> m_Values;
    // One bit per non-leaf, rounded up to whole words: (1000 + 63) / 64 = 15 words would hold only
    // 960 bits, and the 1063 in the numerator gives 16. All bits are zero between ticks.
    std::vector<uint64_t> m_Marked = std::vector<uint64_t>((kNonLeaves + 63) / 64, 0);
    std::vector<int> m_DepStart, m_DepList, m_RevStart, m_RevList;
    std::vector<uint8_t> m_IsSum;
    std::vector<int> m_Changed, m_Stack;
};

// The module over the shape's graph, set up.
void SetUpModule(RedDotModule& module, const GraphShape& g)
{
    std::vector<std::string> leafKeys(g.keys.begin(), g.keys.begin() + kLeaves);
    module.AddLeaves(&leafKeys);
    for (size_t n = 0; n < g.dependencies.size(); ++n)
    {
        std::vector<std::string> deps;
        for (int d : g.dependencies[n])
        {
            deps.push_back(g.keys[static_cast<size_t>(d)]);
        }
        module.AddNonLeaf(g.keys[static_cast<size_t>(kLeaves) + n], g.operation[n], &deps);
    }
    module.SetUp();
}

// One pass over every tick: the mean time per tick, counting only the propagation (the leaves
// are set before the clock starts).
template <class SetLeaves, class Tick>
double TickPassSeconds(SetLeaves&& setLeaves, Tick&& tick)
{
    // Adds up 2000 separate intervals, so the two clock reads around each tick are in the result,
    // equally for both sides.
    double total = 0;
    for (int t = 0; t < kTicks; ++t)
    {
        setLeaves(t);
        auto t0 = Clock::now();
        tick();
        total += std::chrono::duration<double>(Clock::now() - t0).count();
    }
    return total / kTicks;
}

KESTREL_BENCHMARK("reddot_tick",
                  []
                  {
                      const GraphShape& g = Shape();

                      RedDotModule module;
                      SetUpModule(module, g);
                      // The module's leaf values kept in a plain array, so that working out the
                      // next value needs no lookup by string key. It starts at 0, like HandGraph's
                      // values, and persists between passes.
                      std::vector<int32_t> moduleLeaves(kLeaves, 0);
                      const TimeStruct frame(0.016f, 0.016f, 1.0f, 1.0f);
                      auto moduleSet = [&](int t)
                      {
                          for (int leaf : g.changedLeaves[static_cast<size_t>(t)])
                          {
                              int32_t& v = moduleLeaves[static_cast<size_t>(leaf)];
                              v = NextValue(v, t);
                              module.SetLeafValue(g.keys[static_cast<size_t>(leaf)], v);
                          }
                      };
                      auto moduleTick = [&] { module.Update(frame); };

                      HandGraph hand(g);
                      auto handSet = [&](int t)
                      {
                          for (int leaf : g.changedLeaves[static_cast<size_t>(t)])
                          {
                              hand.SetLeaf(leaf, NextValue(hand.Value(leaf), t));
                          }
                      };
                      auto handTick = [&] { hand.Tick(); };

                      // Neither side is reset between passes: a new pass starts from the values
                      // the last one left. The two sides therefore agree afterwards only if both
                      // have run the same number of passes.
                      auto [ours, base] = KestrelBench::Alternate(
                          kTickRepeats, [&] { return TickPassSeconds(moduleSet, moduleTick); },
                          [&] { return TickPassSeconds(handSet, handTick); });

                      // Both sides ran the same ticks: every node must agree.
                      for (size_t n = 0; n < g.keys.size(); ++n)
                      {
                          if (module.GetValue(g.keys[n]) != hand.Value(static_cast<int>(n)))
                          {
                              std::fprintf(stderr, "reddot_tick: %s differs (%d against %d)\n",
                                           g.keys[n].c_str(), module.GetValue(g.keys[n]),
                                           hand.Value(static_cast<int>(n)));
                              std::abort();
                          }
                      }
                      // The pass already returns a mean per tick, so only the unit changes here:
                      // 0.000005 seconds becomes 5.
                      auto us = [](double seconds) { return seconds * 1e6; };
                      return KestrelBench::Compare("us/tick", "hand_recompute_arrays",
                                                   KestrelBench::Better::Lower, KestrelBench::Map(ours, us),
                                                   KestrelBench::Map(base, us));
                  });

// ---- min-priority queue ----

constexpr int kEntries = 1000000;
constexpr int kQueueRepeats = 9;

const std::vector<int32_t>& Priorities()
{
    static const std::vector<int32_t> s_Priorities = []
    {
        std::mt19937 rng(1234567);
        std::vector<int32_t> p(kEntries);
        for (auto& v : p)
        {
            // Uses all 32 bits, so about half of the priorities are negative. Among a million
            // draws some priorities will very likely be equal, and PopCheck has to allow for that.
            v = static_cast<int32_t>(rng());
        }
        return p;
    }();
    return s_Priorities;
}

struct Item
{
    int32_t priority;
    int32_t key;
    int32_t value;
};

struct LaterFirst
{
    // std::priority_queue puts the greatest element on top, so the order is reversed to get the
    // smallest. Of priorities 3 and 7, the 7 counts as less and the 3 is popped first.
    bool operator()(const Item& a, const Item& b) const { return a.priority > b.priority; }
};

// Pops fold the popped priorities in order (the same sequence on both sides) and add up the
// values (the same total), so both sides read the whole entry.
struct PopCheck
{
    uint64_t order = 0;
    int64_t values = 0;
    void Add(int32_t priority, int32_t value)
    {
        // Depends on the order: priorities 1 then 2 give 1000005, 2 then 1 give 2000007. Unsigned
        // arithmetic may wrap without harm. The cast to uint32_t keeps a negative priority from
        // being sign-extended to 64 bits.
        order = order * 1000003u + static_cast<uint32_t>(priority);
        // Only a sum, because entries with equal priority may come out in a different order on the
        // two sides. Folding the values in order would then report a difference where both are
        // right.
        values += value;
    }
    bool operator==(const PopCheck&) const = default;
};

KESTREL_BENCHMARK("min_pq",
                  []
                  {
                      const std::vector<int32_t>& priorities = Priorities();
                      PopCheck oursCheck;
                      PopCheck baseCheck;

                      // Key i carries value i and priority priorities[i]; all are inserted, then all popped.
                      auto runOurs = [&]
                      {
                          MinPriorityQueue<int32_t, int32_t> queue(kEntries);
                          for (int32_t i = 0; i < kEntries; ++i)
                          {
                              queue.Insert(i, i, priorities[static_cast<size_t>(i)]);
                          }
                          PopCheck check;
                          while (queue.Count() > 0)
                          {
                              const auto& min = queue.Min();
                              // The entry is read before PopMin takes it out of the queue.
                              check.Add(min->Priority(), min->Value());
                              queue.PopMin();
                          }
                          // Overwritten on each repeat. The input is the same each time, so the
                          // check after the runs compares the last one of each side.
                          oursCheck = check;
                          KestrelBench::DoNotOptimize(check);
                      };

                      auto runBase = [&]
                      {
                          std::vector<Item> storage;
                          // Room for all entries up front, so no push has to grow the vector and
                          // copy the heap. The other queue is given the same number in its
                          // constructor.
                          storage.reserve(kEntries);
                          std::priority_queue<Item, std::vector<Item>, LaterFirst> queue(LaterFirst{},
                                                                                         std::move(storage));
                          for (int32_t i = 0; i < kEntries; ++i)
                          {
                              queue.push(Item{priorities[static_cast<size_t>(i)], i, i});
                          }
                          PopCheck check;
                          while (!queue.empty())
                          {
                              check.Add(queue.top().priority, queue.top().value);
                              queue.pop();
                          }
                          baseCheck = check;
                          KestrelBench::DoNotOptimize(check);
                      };

                      auto [ours, base] = KestrelBench::Alternate(kQueueRepeats, runOurs, runBase);

                      if (!(oursCheck == baseCheck))
                      {
                          std::fprintf(stderr, "min_pq: the two queues popped different entries\n");
                          std::abort();
                      }
                      // One insert and one pop together count as an entry: a pass of 0.1 seconds
                      // over 1000000 entries gives 100 ns.
                      auto perEntry = [](double seconds) { return seconds * 1e9 / kEntries; };
                      return KestrelBench::Compare(
                          "ns/entry", "std_priority_queue", KestrelBench::Better::Lower,
                          KestrelBench::Map(ours, perEntry), KestrelBench::Map(base, perEntry));
                  });

// ---- red-dot leaf update ----

// The string-keyed SetLeafValue the game calls per change, against the plainest string-keyed
// update: an unordered_map from key to value and a list of changed leaves. Only the sets are
// timed; the ticks between them are not.
KESTREL_BENCHMARK("reddot_set_leaf",
                  []
                  {
                      const GraphShape& g = Shape();
                      RedDotModule module;
                      SetUpModule(module, g);
                      const TimeStruct frame(0.016f, 0.016f, 1.0f, 1.0f);

                      std::unordered_map<std::string, int32_t> plain;
                      for (int i = 0; i < kLeaves; ++i)
                      {
                          // Every leaf gets its entry here, so the timed loop only looks keys up
                          // and never inserts.
                          plain.emplace(g.keys[static_cast<size_t>(i)], 0);
                      }
                      std::vector<const std::string*> changed;
                      changed.reserve(kChangedPerTick);

                      // Copies of the keys, as the game passes a string it holds, not the module's own.
                      std::vector<std::vector<std::string>> keysPerTick;
                      for (const auto& leaves : g.changedLeaves)
                      {
                          auto& keys = keysPerTick.emplace_back();
                          for (int leaf : leaves)
                          {
                              keys.push_back(g.keys[static_cast<size_t>(leaf)]);
                          }
                      }
                      int32_t oursValue = 0;
                      int32_t plainValue = 0;
                      auto [ours, base] = KestrelBench::Alternate(
                          9,
                          [&]
                          {
                              double total = 0;
                              for (const auto& keys : keysPerTick)
                              {
                                  // A new, higher number for each tick, carried on across the
                                  // repeats. No leaf can already hold it, so every timed set is a
                                  // real change and takes the full path.
                                  ++oursValue;
                                  auto t0 = Clock::now();
                                  for (const std::string& key : keys)
                                  {
                                      module.SetLeafValue(key, oursValue);
                                  }
                                  total += std::chrono::duration<double>(Clock::now() - t0).count();
                                  // Propagates the changes outside the timed part, so each tick's
                                  // sets start with the previous ones already dealt with.
                                  module.Update(frame);
                              }
                              return total;
                          },
                          [&]
                          {
                              double total = 0;
                              for (const auto& keys : keysPerTick)
                              {
                                  ++plainValue;
                                  auto t0 = Clock::now();
                                  for (const std::string& key : keys)
                                  {
                                      auto it = plain.find(key);
                                      if (it == plain.end())
                                      {
                                          throw std::runtime_error("no leaf " + key);
                                      }
                                      if (it->second != plainValue)
                                      {
                                          it->second = plainValue;
                                          // Pointing at the key inside the map avoids copying the
                                          // string. Elements of an unordered_map stay where they
                                          // are, so the pointer holds until the list is cleared.
                                          // With 100 distinct leaves per tick the reserved space
                                          // is enough.
                                          changed.push_back(&it->first);
                                      }
                                  }
                                  total += std::chrono::duration<double>(Clock::now() - t0).count();
                                  KestrelBench::DoNotOptimize(changed.data());
                                  changed.clear();
                              }
                              return total;
                          });
                      // The last tick wrote oursValue to all of its leaves, so any one of them
                      // must hold it now.
                      if (module.GetValue(keysPerTick.back().back()) != oursValue)
                      {
                          throw std::runtime_error("reddot_set_leaf: the last value did not arrive");
                      }
                      // 2000 ticks of 100 leaves are 200000 sets per pass, so 0.01 seconds gives
                      // 50 ns.
                      auto perSet = [](double seconds) { return seconds * 1e9 / (kTicks * kChangedPerTick); };
                      return KestrelBench::Compare(
                          "ns/set", "unordered_map_changed_list", KestrelBench::Better::Lower,
                          KestrelBench::Map(ours, perSet), KestrelBench::Map(base, perSet));
                  });

// ---- min-priority queue: priority changes and removals ----

constexpr int kLiveKeys = 100000;
constexpr int kUpdateOps = 1000000;

// Per operation: a key, and either a new priority or a removal (priority -1 marks it; a removed
// key comes back with the next operation on it).
struct QueueOp
{
    int32_t key;
    int32_t priority;
};

const std::vector<QueueOp>& QueueOps()
{
    static const std::vector<QueueOp> s_Ops = []
    {
        // New priorities are odd and all different, so no two entries ever tie and both sides
        // must pop the same keys.
        std::mt19937 rng(7654321);
        std::vector<int32_t> fresh(kUpdateOps);
        for (int32_t i = 0; i < kUpdateOps; ++i)
        {
            // Gives the odd numbers from 1 to 1999999. The starting priorities in min_pq_update
            // are even, so a fresh priority can't equal one of those either.
            fresh[static_cast<size_t>(i)] = 2 * i + 1;
        }
        std::shuffle(fresh.begin(), fresh.end(), rng);
        std::vector<QueueOp> ops(kUpdateOps);
        for (size_t i = 0; i < ops.size(); ++i)
        {
            ops[i].key = static_cast<int32_t>(rng() % kLiveKeys);
            // About one operation in four is a removal, and its fresh[i] then goes unused. As the
            // others take one number each, no new priority appears twice.
            ops[i].priority = rng() % 4 == 0 ? -1 : fresh[i];
        }
        return ops;
    }();
    return s_Ops;
}

// Our queue changes a priority by removing the key and inserting it again; std::priority_queue
// with lazy deletion pushes a new entry and skips stale ones when they reach the top. Every
// 100 operations one entry is popped on both sides; at the end all live entries are popped and
// the popped sequences must agree.
KESTREL_BENCHMARK(
    "min_pq_update",
    []
    {
        const std::vector<QueueOp>& ops = QueueOps();
        // A key's first priority: even and different for every key (7919 is prime to kLiveKeys).
        auto start = [](int32_t key) { return static_cast<int32_t>((int64_t{key} * 7919 % kLiveKeys) * 2); };
        PopCheck oursCheck;
        PopCheck baseCheck;

        auto runOurs = [&]
        {
            MinPriorityQueue<int32_t, int32_t> queue(kLiveKeys);
            for (int32_t k = 0; k < kLiveKeys; ++k)
            {
                queue.Insert(k, k, start(k));
            }
            PopCheck check;
            int n = 0;
            for (const QueueOp& op : ops)
            {
                // The result tells whether the key was still queued; an earlier removal or a pop
                // may have taken it out. Removing first also means that a key never has two
                // entries.
                bool present = queue.Remove(op.key);
                if (op.priority >= 0 || !present)
                {
                    // Reached in three cases: a present key gets a new priority, an absent key
                    // comes back with a new one, or an absent key meets a removal mark and comes
                    // back with its starting priority. A present key with a removal mark stays
                    // out.
                    queue.Insert(op.key, op.key, op.priority >= 0 ? op.priority : start(op.key));
                }
                if (++n % 100 == 0 && queue.Count() > 0)
                {
                    const auto& min = queue.Min();
                    check.Add(min->Priority(), min->Value());
                    queue.PopMin();
                }
            }
            while (queue.Count() > 0)
            {
                const auto& min = queue.Min();
                check.Add(min->Priority(), min->Value());
                queue.PopMin();
            }
            oursCheck = check;
        };

        auto runBase = [&]
        {
            struct Entry
            {
                int32_t priority;
                int32_t key;
                // The key's version when this entry was pushed. The entry is live only while the
                // two still match.
                uint32_t version;
            };
            struct Later
            {
                bool operator()(const Entry& a, const Entry& b) const { return a.priority > b.priority; }
            };
            // Goes up by one on each insert, removal and pop. A key pushed at version 1 and then
            // given a new priority passes through 2 to 3, so its old entry no longer matches.
            std::vector<uint32_t> version(kLiveKeys, 0);  // odd: present
            std::vector<Entry> storage;
            // Twice the number of keys, because stale entries stay in the heap until they reach
            // the top. The vector can still grow beyond this.
            storage.reserve(kLiveKeys * 2);
            std::priority_queue<Entry, std::vector<Entry>, Later> queue(Later{}, std::move(storage));
            // Counts live entries separately, since queue.size() includes the stale ones.
            size_t live = 0;
            for (int32_t k = 0; k < kLiveKeys; ++k)
            {
                version[static_cast<size_t>(k)] = 1;
                queue.push(Entry{start(k), k, 1});
                ++live;
            }
            // Needs at least one live entry, or the loop would run the heap empty and read its
            // top. Both callers test live first. A stale and a live entry of one key can share the
            // starting priority; the version tells them apart, and the outcome is the same
            // whichever surfaces first.
            auto popLive = [&](PopCheck& check)
            {
                while (queue.top().version != version[static_cast<size_t>(queue.top().key)])
                {
                    queue.pop();
                }
                check.Add(queue.top().priority, queue.top().key);
                // Makes the version even, which marks the key as absent, so the next operation on
                // it inserts without a removal. This must come before the pop, while the top is
                // still this entry.
                version[static_cast<size_t>(queue.top().key)] += 1;
                queue.pop();
                --live;
            };
            PopCheck check;
            int n = 0;
            for (const QueueOp& op : ops)
            {
                uint32_t& v = version[static_cast<size_t>(op.key)];
                bool present = (v & 1) != 0;
                if (present)
                {
                    v += 1;  // the old entry is stale now
                    --live;
                }
                if (op.priority >= 0 || !present)
                {
                    v += 1;
                    queue.push(Entry{op.priority >= 0 ? op.priority : start(op.key), op.key, v});
                    ++live;
                }
                if (++n % 100 == 0 && live > 0)
                {
                    popLive(check);
                }
            }
            while (live > 0)
            {
                popLive(check);
            }
            baseCheck = check;
        };

        auto [ours, base] = KestrelBench::Alternate(9, runOurs, runBase);
        if (!(oursCheck == baseCheck))
        {
            throw std::runtime_error("min_pq_update: the two queues popped different entries");
        }
        // Divides by the operations alone, although a pass also inserts the 100000 starting keys
        // and drains the queue at the end. Both sides carry that extra work.
        auto perOp = [](double seconds) { return seconds * 1e9 / kUpdateOps; };
        return KestrelBench::Compare("ns/op", "std_priority_queue_lazy_deletion", KestrelBench::Better::Lower,
                                     KestrelBench::Map(ours, perOp), KestrelBench::Map(base, perOp));
    });

}  // namespace
