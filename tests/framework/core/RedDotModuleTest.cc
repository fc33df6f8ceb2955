// Red-dot graph: declaration checks, SetUp's existence and loop checks, and the per-tick
// propagation order seen by observers.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/RedDotModule.h"
#include "support/ErrorOf.h"

using KestrelTest::ErrorOf;
using KestrelTest::ErrorParamOf;
using namespace VEX::Kestrel::Core;
using namespace VEX::Kestrel::Core::RedDot;

namespace
{

using Change = std::pair<std::string, int32_t>;
using Changes = std::vector<Change>;

const TimeStruct kFrame(0.016f, 0.016f, 1.0f, 1.0f);

// Writes every change it hears into a shared log; may run an action on each call.
class Recorder : public IRedDotObserver
{
public:
    explicit Recorder(Changes& log) : m_Log(log) {}
    // The change is logged before the action runs, so a call whose action throws still leaves its
    // entry.
    void OnChange(const std::string& key, int32_t value) override
    {
        m_Log.emplace_back(key, value);
        if (action)
        {
            action(key, value);
        }
    }
    std::function<void(const std::string&, int32_t)> action;

private:
    Changes& m_Log;
};

// log is declared before recorder because recorder's initializer binds to it. Tests use it in a
// fixed order: declare nodes, SetUp, ObserveAll, then set leaves and Tick.
struct Graph
{
    RedDotModule module;
    Changes log;
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>(log);

    // deps is taken by value so that callers can write a braced list. AddNonLeaf wants a pointer,
    // which is valid just until this returns.
    void NonLeaf(const std::string& key, NonLeafOperation op, std::vector<std::string> deps)
    {
        module.AddNonLeaf(key, op, &deps);
    }
    void ObserveAll()
    {
        for (const std::string& key : module.GetNodeKeys())
        {
            module.AddObserver(key, recorder);
        }
        // AddObserver reports the current value at once, so the log holds one entry per node by
        // now. Clearing it lets a test compare what its own ticks produce.
        log.clear();
    }
    void Tick() { module.Update(kFrame); }
};

// Leaves A and B, S = Sum(A, B), T = Or(S).
void BuildSumOr(Graph& g)
{
    g.module.AddLeaf("A");
    g.module.AddLeaf("B");
    g.NonLeaf("S", NonLeafOperation::Sum, {"A", "B"});
    g.NonLeaf("T", NonLeafOperation::Or, {"S"});
    g.module.SetUp();
}

}  // namespace

TEST(RedDotModule, PropagatesOncePerTickInDependencyOrder)
{
    Graph g;
    BuildSumOr(g);
    g.ObserveAll();
    g.module.SetLeafValue("A", 2);
    g.module.SetLeafValue("B", 3);
    EXPECT_TRUE(g.log.empty()) << "nothing is heard before the tick";
    EXPECT_EQ(g.module.GetValue("S"), 0);
    g.Tick();
    // Leaves are heard in the order they were set. S is computed once from both new values, 2 + 3
    // = 5, and not once per changed leaf; Or turns the 5 into 1.
    EXPECT_EQ(g.log, (Changes{{"A", 2}, {"B", 3}, {"S", 5}, {"T", 1}}));
    EXPECT_EQ(g.module.GetValue("S"), 5);
    EXPECT_EQ(g.module.GetValue("T"), 1);

    g.log.clear();
    g.Tick();
    EXPECT_TRUE(g.log.empty());

    // S changes but T (an Or) keeps its value and stays silent.
    g.module.SetLeafValue("B", 4);
    g.Tick();
    // S is 2 + 4 = 6, and Or of 6 is still 1, so T has no change to report.
    EXPECT_EQ(g.log, (Changes{{"B", 4}, {"S", 6}}));
}

TEST(RedDotModule, LeafSetBackWithinOneFrameNotifiesOnlyTheLeaf)
{
    Graph g;
    BuildSumOr(g);
    g.ObserveAll();
    g.module.SetLeafValue("A", 1);
    g.module.SetLeafValue("A", 0);
    g.module.SetLeafValue("B", 0);  // unchanged: not recorded
    g.Tick();
    // A was recorded at its first change and is reported with the value it has at the tick. S
    // recomputes to 0 + 0, which it already was, so the change stops there.
    EXPECT_EQ(g.log, (Changes{{"A", 0}}));
}

TEST(RedDotModule, AddObserverHearsTheCurrentValueAtOnce)
{
    Graph g;
    BuildSumOr(g);
    g.module.AddObserver("S", g.recorder);
    EXPECT_EQ(g.log, (Changes{{"S", 0}}));

    // The same observer twice is called twice; removal takes one occurrence at a time.
    g.module.AddObserver("S", g.recorder);
    g.log.clear();
    g.module.SetLeafValue("A", 1);
    g.Tick();
    EXPECT_EQ(g.log, (Changes{{"S", 1}, {"S", 1}}));
    EXPECT_TRUE(g.module.RemoveObserver("S", g.recorder));
    EXPECT_TRUE(g.module.RemoveObserver("S", g.recorder));
    EXPECT_FALSE(g.module.RemoveObserver("S", g.recorder));
    EXPECT_FALSE(g.module.RemoveObserver("T", g.recorder));
}

TEST(RedDotModule, DiamondComputesEachNodeOnceAfterItsDependencies)
{
    Graph g;
    g.module.AddLeaf("A");
    g.NonLeaf("B", NonLeafOperation::Sum, {"A"});
    g.NonLeaf("C", NonLeafOperation::Sum, {"A"});
    g.NonLeaf("D", NonLeafOperation::Sum, {"B", "C"});
    g.NonLeaf("E", NonLeafOperation::Or, {"D", "A"});
    g.module.SetUp();
    g.ObserveAll();
    g.module.SetLeafValue("A", 1);
    g.Tick();
    // D adds B and C, so computing it before C was ready would give 1 first and 2 later. E also
    // depends on A directly, yet it waits for D.
    EXPECT_EQ(g.log, (Changes{{"A", 1}, {"B", 1}, {"C", 1}, {"D", 2}, {"E", 1}}));
    // Reverse dependencies come in the order in which the dependent nodes were declared.
    EXPECT_EQ(g.module.GetReverseDependencies("A"), (std::vector<std::string>{"B", "C", "E"}));
    EXPECT_EQ(g.module.GetReverseDependencyCount("D"), 1);
    EXPECT_EQ(g.module.GetDependencies("D"), (std::vector<std::string>{"B", "C"}));
    EXPECT_EQ(g.module.GetDependencyCount("A"), 0);
    EXPECT_TRUE(g.module.GetDependencies("A").empty());
}

TEST(RedDotModule, SetUpRejectsLoopsAndMissingKeys)
{
    struct Case
    {
        const char* name;
        std::function<void(Graph&)> build;
        std::string message;
    };
    const Case cases[] = {
        {"two-node loop",
         [](Graph& g)
         {
             // Y does not exist yet. Declaring a node does not check its dependencies' existence;
             // SetUp does, which is what makes a loop possible to write at all.
             g.NonLeaf("X", NonLeafOperation::Or, {"Y"});
             g.NonLeaf("Y", NonLeafOperation::Or, {"X"});
         },
         "Loop dependency detected. One strongly connected components shown as follows:\n[Y, X]"},
        {"self dependency",
         [](Graph& g)
         {
             g.module.AddLeaf("A");
             // X also depends on the leaf A, but the message names just the nodes that form the
             // loop.
             g.NonLeaf("X", NonLeafOperation::Sum, {"A", "X"});
         },
         "Loop dependency detected. One strongly connected components shown as follows:\n[X]"},
        {"missing dependency",
         [](Graph& g)
         {
             g.module.AddLeaf("A");
             g.NonLeaf("S", NonLeafOperation::Sum, {"A", "Nope"});
         },
         "Key [Nope] in [S]'s dependencies doesn't exist."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Graph g;
        c.build(g);
        // The whole message is compared, including the order of keys inside the brackets.
        EXPECT_EQ(ErrorOf<InvalidOperationException>([&] { g.module.SetUp(); }), c.message);
        // Still building: more nodes may be added, running operations still refuse.
        EXPECT_FALSE(g.module.IsSetUp());
        EXPECT_NO_THROW(g.module.AddLeaf("Later"));
        EXPECT_EQ(ErrorOf<InvalidOperationException>([&] { g.module.GetReverseDependencies("Later"); }),
                  "Cannot be done before setting up.");
    }
}

TEST(RedDotModule, PhasesGuardTheirOperations)
{
    Graph g;
    g.module.AddLeaf("A");
    EXPECT_EQ(ErrorOf<InvalidOperationException>([&] { g.module.SetLeafValue("A", 1); }),
              "Cannot be done before setting up.");
    EXPECT_EQ(ErrorOf<InvalidOperationException>([&] { g.module.GetValue("A"); }),
              "Cannot be done before setting up.");
    EXPECT_EQ(ErrorOf<InvalidOperationException>([&] { g.module.AddObserver("A", g.recorder); }),
              "Cannot be done before setting up.");

    int setUpCalls = 0;
    bool setUpSeen = false;
    auto counted = Delegate<void()>::FromCallable(
        [&]
        {
            ++setUpCalls;
            setUpSeen = g.module.IsSetUp();
        });
    // Adds 100 so that a call to the removed delegate could not be mistaken for a second call of
    // the counted one: the total would be 101.
    auto removed = Delegate<void()>::FromCallable([&] { setUpCalls += 100; });
    g.module.AddOnSetUp(counted);
    g.module.AddOnSetUp(removed);
    g.module.RemoveOnSetUp(removed);
    g.module.SetUp();
    EXPECT_EQ(setUpCalls, 1);
    // The phase has already changed when the delegates run, so they may use operations that need a
    // finished graph.
    EXPECT_TRUE(setUpSeen);

    // Both arguments would be valid before SetUp: B is a new key and A exists. The refusals below
    // can therefore come from the phase alone.
    const std::vector<std::string> keys{"B"};
    const std::vector<std::string> deps{"A"};
    for (auto& call :
         std::vector<std::function<void()>>{
             [&] { g.module.SetUp(); },
             [&] { g.module.AddLeaf("B"); },
             [&] { g.module.AddLeaves(&keys); },
             [&] { g.module.AddNonLeaf("S", NonLeafOperation::Or, &deps); },
         })
    {
        EXPECT_EQ(ErrorOf<InvalidOperationException>(call), "Cannot be done after setting up.");
    }

    // Init and ShutDown of the base play no part.
    EXPECT_NO_THROW(g.Tick());
    // ShutDown neither empties the graph nor stops it: leaves can still be set and ticks still
    // carry the values.
    g.module.ShutDown();
    EXPECT_NO_THROW(g.module.SetLeafValue("A", 3));
    EXPECT_NO_THROW(g.Tick());
    EXPECT_EQ(g.module.GetValue("A"), 3);
}

TEST(RedDotModule, ArgumentErrors)
{
    // This graph is left without SetUp, because the Add calls in the table would otherwise fail on
    // the phase and not on their arguments.
    Graph building;
    building.module.AddLeaf("A");
    const std::vector<std::string> withEmpty{"A", ""};
    const std::vector<std::string> none{};
    const std::vector<std::string> deps{"A"};
    struct Case
    {
        std::function<void()> call;
        std::string message;
        std::string param;
    };
    const Case buildingCases[] = {
        {[&] { building.module.AddLeaf(""); }, "Invalid key.", "key"},
        {[&] { building.module.AddLeaf("A"); }, "Key [A] already exists.", "key"},
        {[&] { building.module.AddLeaves(nullptr); }, "Value cannot be null.", "keys"},
        {[&] { building.module.AddNonLeaf("", NonLeafOperation::Or, &deps); }, "Invalid key.", "key"},
        {[&] { building.module.AddNonLeaf("A", NonLeafOperation::Or, &deps); }, "Key [A] already exists.",
         "key"},
        {[&] { building.module.AddNonLeaf("S", static_cast<NonLeafOperation>(5), &deps); },
         "Unknown non-leaf operation [5].", "operation"},
        {[&] { building.module.AddNonLeaf("S", NonLeafOperation::Sum, nullptr); }, "Value cannot be null.",
         "dependencies"},
        {[&] { building.module.AddNonLeaf("S", NonLeafOperation::Sum, &withEmpty); }, "Invalid key.",
         "dependencies"},
        {[&] { building.module.HasNode(""); }, "Invalid key.", "key"},
        {[&] { building.module.HasNode("A", static_cast<RedDotNodeType>(3)); }, "Unknown node type [3].",
         "nodeType"},
        {[&] { building.module.GetNodeCount(static_cast<RedDotNodeType>(-1)); }, "Unknown node type [-1].",
         "nodeType"},
    };
    for (const auto& c : buildingCases)
    {
        // Each call runs twice, once for the message and once for the parameter name, so a failed
        // call must leave nothing that changes the second result.
        EXPECT_EQ(ErrorOf<ArgumentException>(c.call), c.message);
        EXPECT_EQ(ErrorParamOf<ArgumentException>(c.call), c.param);
    }
    // An empty dependency list is an InvalidOperationException, unlike the null list and the list
    // with an empty key above, which are argument errors.
    EXPECT_EQ(ErrorOf<InvalidOperationException>(
                  [&] { building.module.AddNonLeaf("S", NonLeafOperation::Sum, &none); }),
              "Non-leaf node must depends on something");
    EXPECT_EQ(ErrorOf<InvalidOperationException>([&] { building.module.GetNodeType("Z"); }),
              "There is no node with key [Z].");
    EXPECT_EQ(building.module.NodeCount(), 1) << "failed adds leave nothing behind";

    Graph g;
    BuildSumOr(g);
    EXPECT_EQ(ErrorOf<ArgumentOutOfRangeException>([&] { g.module.SetLeafValue("A", -1); }),
              "Must be non-negative.");
    EXPECT_EQ(ErrorParamOf<ArgumentOutOfRangeException>([&] { g.module.SetLeafValue("A", -1); }), "value");
    // S exists but is not a leaf, and its value is computed, so it cannot be set from outside.
    EXPECT_EQ(ErrorOf<InvalidOperationException>([&] { g.module.SetLeafValue("S", 1); }),
              "There is no leaf with key [S].");
    EXPECT_EQ(ErrorOf<InvalidOperationException>([&] { g.module.GetValue("Q"); }),
              "There is no node with key [Q].");
    EXPECT_EQ(ErrorOf<InvalidOperationException>([&] { g.module.AddObserver("Q", g.recorder); }),
              "There is no node with key [Q].");
    EXPECT_EQ(ErrorParamOf<ArgumentNullException>([&] { g.module.AddObserver("S", nullptr); }), "observer");
    EXPECT_EQ(ErrorParamOf<ArgumentNullException>([&] { g.module.RemoveObserver("S", nullptr); }),
              "observer");
    EXPECT_EQ(ErrorParamOf<ArgumentException>([&] { g.module.SetLeafValue("", 1); }), "key");
}

TEST(RedDotModule, AddLeavesKeepsKeysBeforeTheFailingOne)
{
    RedDotModule module;
    const std::vector<std::string> keys{"a", "b", "a"};
    // Keys are added one by one without undoing: a and b are in the graph when the second a fails.
    EXPECT_EQ(ErrorOf<ArgumentException>([&] { module.AddLeaves(&keys); }), "Key [a] already exists.");
    // This second call fails on its very first key, since a is there from the call before, and so
    // the count stays at 2. The parameter is named "keys", while AddLeaf names "key".
    EXPECT_EQ(ErrorParamOf<ArgumentException>([&] { module.AddLeaves(&keys); }), "keys");
    EXPECT_EQ(module.NodeCount(), 2);
    EXPECT_TRUE(module.HasNode("b", RedDotNodeType::Leaf));
}

TEST(RedDotModule, NodeKeysInInsertionOrderCheckedWhenWalked)
{
    Graph g;
    g.module.AddLeaf("L1");
    g.NonLeaf("N1", NonLeafOperation::Or, {"L1"});
    g.module.AddLeaf("L2");
    // L2 is listed twice. The check further down shows it stored once, at its first place, so a
    // Sum does not count it double.
    g.NonLeaf("N2", NonLeafOperation::Sum, {"L2", "N1", "L2"});
    auto collect = [](const RedDotModule::KeyRange& range)
    {
        std::vector<std::string> keys;
        for (const std::string& key : range)
        {
            keys.push_back(key);
        }
        return keys;
    };
    EXPECT_EQ(collect(g.module.GetNodeKeys()), (std::vector<std::string>{"L1", "N1", "L2", "N2"}));
    EXPECT_EQ(collect(g.module.GetNodeKeys(RedDotNodeType::NonLeaf)), (std::vector<std::string>{"N1", "N2"}));
    EXPECT_EQ(collect(g.module.GetNodeKeys(RedDotNodeType::Leaf)), (std::vector<std::string>{"L1", "L2"}));
    EXPECT_EQ(g.module.GetNodeCount(RedDotNodeType::NonLeaf), 2);
    EXPECT_EQ(g.module.GetNodeType("N2"), RedDotNodeType::NonLeaf);
    EXPECT_EQ(g.module.GetDependencies("N2"), (std::vector<std::string>{"L2", "N1"}));
    EXPECT_TRUE(g.module.HasNode("N1"));
    EXPECT_FALSE(g.module.HasNode("N1", RedDotNodeType::Leaf));

    // Making the range does not check the node type; the error appears when collect starts to walk
    // it.
    RedDotModule::KeyRange bad = g.module.GetNodeKeys(static_cast<RedDotNodeType>(9));
    EXPECT_EQ(ErrorOf<ArgumentException>([&] { collect(bad); }), "Unknown node type [9].");
}

TEST(RedDotModule, ThrowingObserverAbortsTheTickAndItIsRepeated)
{
    Graph g;
    BuildSumOr(g);
    g.ObserveAll();
    int failures = 0;
    auto thrower = std::make_shared<Recorder>(g.log);
    thrower->action = [&](const std::string&, int32_t)
    {
        // failures is 0 while the observer is being added, so the immediate first call does not
        // throw. Set to 1 later, it makes exactly one call throw and then drops below zero, where
        // it stays harmless.
        if (failures-- > 0)
        {
            throw InvalidOperationException("observer failed");
        }
    };
    g.module.AddObserver("B", thrower);
    g.log.clear();
    failures = 1;
    g.module.SetLeafValue("A", 1);
    g.module.SetLeafValue("B", 1);
    EXPECT_THROW(g.Tick(), InvalidOperationException);
    // B appears twice because the recorder and the thrower both listen to it and share the log.
    // The throw ends the tick before any non-leaf is computed, so S is still 0.
    EXPECT_EQ(g.log, (Changes{{"A", 1}, {"B", 1}, {"B", 1}}));
    EXPECT_EQ(g.module.GetValue("S"), 0);

    g.log.clear();
    g.Tick();
    // The aborted tick kept its list of changed leaves, so A is reported again although its
    // observer had succeeded. An observer must therefore accept hearing the same value twice.
    EXPECT_EQ(g.log, (Changes{{"A", 1}, {"B", 1}, {"B", 1}, {"S", 2}, {"T", 1}}));
    g.log.clear();
    g.Tick();
    EXPECT_TRUE(g.log.empty());
}

TEST(RedDotModule, RecalculationAbortedHalfWayResumesAtTheNextTick)
{
    // S = Sum(A), T = Sum(B), U = Sum(S, T): marked S, U, T. Hearing S fails once, after S is
    // computed and before U and T are.
    Graph g;
    g.module.AddLeaf("A");
    g.module.AddLeaf("B");
    g.NonLeaf("S", NonLeafOperation::Sum, {"A"});
    g.NonLeaf("T", NonLeafOperation::Sum, {"B"});
    g.NonLeaf("U", NonLeafOperation::Sum, {"S", "T"});
    g.module.SetUp();
    g.ObserveAll();
    bool fail = true;
    g.recorder->action = [&](const std::string& key, int32_t)
    {
        // exchange returns the old flag and clears it, so just the first call for S throws. For
        // other keys the left side is false and the flag is not touched.
        if (key == "S" && std::exchange(fail, false))
        {
            throw InvalidOperationException("observer failed");
        }
    };

    g.module.SetLeafValue("A", 1);
    g.module.SetLeafValue("B", 1);
    EXPECT_THROW(g.Tick(), InvalidOperationException);
    EXPECT_EQ(g.log, (Changes{{"A", 1}, {"B", 1}, {"S", 1}}));
    // The new value is stored before the observers are called, so S keeps 1 although hearing it
    // failed.
    EXPECT_EQ(g.module.GetValue("S"), 1);
    EXPECT_EQ(g.module.GetValue("U"), 0);

    // S is marked afresh, behind U and T; U recomputes its dependencies first (S unchanged, so
    // silent; T), and S is not computed twice.
    g.log.clear();
    g.Tick();
    // U is 1 + 1 = 2. The change of S to 1 is not reported again: its value no longer differs when
    // it is recomputed, while the leaves A and B are repeated.
    EXPECT_EQ(g.log, (Changes{{"A", 1}, {"B", 1}, {"T", 1}, {"U", 2}}));
    g.log.clear();
    g.Tick();
    EXPECT_TRUE(g.log.empty());
}

TEST(RedDotModule, LeafSetByAnObserverDuringATickIsHeardAtTheNext)
{
    Graph g;
    BuildSumOr(g);
    g.ObserveAll();
    g.recorder->action = [&](const std::string& key, int32_t value)
    {
        // The value test keeps this from running again when S becomes 9 in the next tick.
        if (key == "S" && value == 1)
        {
            g.module.SetLeafValue("B", 7);
            g.module.SetLeafValue("A", 2);
            g.Tick();  // a tick inside a tick does nothing
        }
    };
    g.module.SetLeafValue("A", 1);
    g.Tick();
    // S was computed from A = 1 and B = 0. The values set by the observer do not enter the running
    // tick, and T still follows from S = 1.
    EXPECT_EQ(g.log, (Changes{{"A", 1}, {"S", 1}, {"T", 1}}));
    g.log.clear();
    g.Tick();
    // The leaves come in the order the observer set them, B before A, and S is 2 + 7 = 9. T stays
    // at 1 and is silent.
    EXPECT_EQ(g.log, (Changes{{"B", 7}, {"A", 2}, {"S", 9}}));
}

TEST(RedDotModule, SumHoldsAtTheIntegerLimit)
{
    Graph g;
    BuildSumOr(g);
    const int32_t max = std::numeric_limits<int32_t>::max();
    g.module.SetLeafValue("A", max);
    g.module.SetLeafValue("B", max);
    g.Tick();
    // The true sum, 4294967294, does not fit in 32 bits and would wrap to -2. The result stops at
    // the largest int32_t, so a Sum of non-negative leaves stays non-negative.
    EXPECT_EQ(g.module.GetValue("S"), max);
    EXPECT_EQ(g.module.GetValue("T"), 1);
}

TEST(RedDotModule, DeepChainsNeedNoCallStack)
{
    // Deep enough that a SetUp or a Tick using one nested call per node would risk running out of
    // stack. Each Sum has a single dependency, so the 4 set at n0 arrives unchanged at the far
    // end.
    const int depth = 100000;
    Graph g;
    g.module.AddLeaf("n0");
    for (int i = 1; i <= depth; ++i)
    {
        g.NonLeaf("n" + std::to_string(i), NonLeafOperation::Sum, {"n" + std::to_string(i - 1)});
    }
    g.module.SetUp();
    g.module.AddObserver("n" + std::to_string(depth), g.recorder);
    // Drops the 0 reported when the observer was added, leaving just the change from the tick.
    g.log.clear();
    g.module.SetLeafValue("n0", 4);
    g.Tick();
    EXPECT_EQ(g.log, (Changes{{"n" + std::to_string(depth), 4}}));
}
