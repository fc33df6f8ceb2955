// Strongly connected components: the listed order, the argument checks, deep graphs, and agreement
// with a plain recursive search on random graphs.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "kestrel/framework/core/TarjanScc.h"

using namespace VEX::Kestrel::Core;
using namespace VEX::Kestrel::Core::Algorithm;

namespace
{

using Edges = std::vector<std::string>;
using StringGraph = std::map<std::string, Edges>;
using Components = std::vector<std::vector<std::string>>;

// Runs Graph::TarjanScc over small hand-made graphs, very deep ones and random ones, and compares
// the components and their order with what a depth-first search should list. Graphs are maps from
// a vertex to its edges, and a callback turns the mapped value into a pointer to the successor
// list. Ordered maps fix which vertex a search starts from, and so the expected order. A recursive
// version of the algorithm supplies the expected lists for the random graphs.
const Edges* Successors(const Edges& edges)
{
    return &edges;
}

// One graph with the exact list expected: components in the order they complete, and the vertices
// of each in the order they leave the stack.
struct OrderCase
{
    const char* name;
    StringGraph graph;
    bool includeSingleVertices;
    Components expected;
};

}  // namespace

TEST(TarjanScc, ListsComponentsInCompletionAndPopOrder)
{
    // In the last case the search pushes A, B, C, D, and D leads back to B. B is therefore the
    // root of a component popped as D, C, B, and A completes after it.
    const OrderCase cases[] = {
        {"two-cycle", {{"A", {"B"}}, {"B", {"A"}}}, false, {{"B", "A"}}},
        {"self loop without singles", {{"A", {"A"}}}, false, {{"A"}}},
        {"single without singles", {{"A", {}}}, false, {}},
        {"single with singles", {{"A", {}}}, true, {{"A"}}},
        {"chain with singles", {{"A", {"B"}}, {"B", {"C"}}, {"C", {}}}, true, {{"C"}, {"B"}, {"A"}}},
        {"chain without singles", {{"A", {"B"}}, {"B", {"C"}}, {"C", {}}}, false, {}},
        {"empty", {}, true, {}},
        {"cycle reached from a chain",
         {{"A", {"B"}}, {"B", {"C"}}, {"C", {"D"}}, {"D", {"B"}}},
         true,
         {{"D", "C", "B"}, {"A"}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Graph::TarjanScc(&c.graph, nullptr, Successors, c.includeSingleVertices), c.expected);
    }
}

TEST(TarjanScc, NoSuccessorsCountsAsNoSelfLoop)
{
    std::map<int, int> graph{{1, 0}, {2, 0}};
    // A null successor list stands for no edges, so the vertex has no self loop and is listed only
    // when single vertices are wanted.
    auto none = [](const int&) -> const std::vector<int>* { return nullptr; };
    EXPECT_TRUE(Graph::TarjanScc(&graph, nullptr, none, false).empty());
    EXPECT_EQ(Graph::TarjanScc(&graph, nullptr, none, true), (std::vector<std::vector<int>>{{1}, {2}}));
}

TEST(TarjanScc, FiveArgumentFormEmptiesTheGivenList)
{
    StringGraph empty;
    Components sccs{{"stale"}};
    Graph::TarjanScc(&empty, nullptr, Successors, true, &sccs);
    EXPECT_TRUE(sccs.empty());

    StringGraph loop{{"X", {"Y"}}, {"Y", {"X"}}};
    // Two old entries against one new component show that the list is emptied, not overwritten
    // entry by entry.
    sccs = {{"stale"}, {"older"}};
    Graph::TarjanScc(&loop, nullptr, Successors, false, &sccs);
    EXPECT_EQ(sccs, (Components{{"Y", "X"}}));
}

TEST(TarjanScc, ChecksArgumentsInOrder)
{
    StringGraph graph{{"A", {}}};
    // A typed null is needed, since a bare nullptr would not let the template deduce the graph
    // type.
    const StringGraph* noGraph = nullptr;
    Graph::SuccessorKeysFunc<std::string, Edges> noFunc;
    Components sccs;
    auto paramOf = [](auto&& call)
    {
        try
        {
            call();
        }
        catch (const ArgumentNullException& e)
        {
            return e.ParamName();
        }
        return std::string("<none>");
    };
    EXPECT_EQ(paramOf([&] { Graph::TarjanScc(noGraph, nullptr, noFunc, true); }), "vertices");
    EXPECT_EQ(paramOf([&] { Graph::TarjanScc(&graph, nullptr, noFunc, true); }), "getSuccessorKeysFunc");
    // Graph, function and output list are all missing here; the next checks supply them one at a
    // time, so each failure names the first one still absent.
    EXPECT_EQ(paramOf([&] { Graph::TarjanScc(noGraph, nullptr, noFunc, true, nullptr); }), "vertices");
    EXPECT_EQ(paramOf([&] { Graph::TarjanScc(&graph, nullptr, noFunc, true, nullptr); }),
              "getSuccessorKeysFunc");
    EXPECT_EQ(paramOf([&] { Graph::TarjanScc(&graph, nullptr, Successors, true, nullptr); }), "sccs");
}

TEST(TarjanScc, UnknownSuccessorAndFunctionErrorsReachTheCaller)
{
    // The edge points to a name that is not a key of the graph.
    StringGraph dangling{{"A", {"missing"}}};
    EXPECT_THROW(Graph::TarjanScc(&dangling, nullptr, Successors, false), KeyNotFoundException);

    StringGraph graph{{"A", {}}};
    // The return type is spelled out because a body that only throws would be deduced as void.
    auto failing = [](const Edges&) -> const Edges* { throw InvalidOperationException("boom"); };
    EXPECT_THROW(Graph::TarjanScc(&graph, nullptr, failing, false), InvalidOperationException);
}

TEST(TarjanScc, CustomKeyEqualityEndsThePop)
{
    // The pop ends at the first key the given equality accepts as the root.
    StringGraph graph{{"A", {"B"}}, {"B", {"A"}}};
    int calls = 0;
    auto equal = [&](const std::string& a, const std::string& b)
    {
        ++calls;
        return a == b;
    };
    EXPECT_EQ(Graph::TarjanScc(&graph, equal, Successors, false), (Components{{"B", "A"}}));
    // B is popped and compared with the root A, then A is compared with itself and ends the pop.
    // Two calls also show that the equality is not used elsewhere in the search.
    EXPECT_EQ(calls, 2);
}

TEST(TarjanScc, DeepGraphsNeedNoCallStack)
{
    // One call frame per vertex at this depth could exhaust the stack, so the search has to keep
    // its own.
    const int n = 200000;
    // The visiting order of this map is unspecified, which does no harm: a chain has no cycle from
    // any start.
    std::unordered_map<int, std::vector<int>> chain;
    for (int i = 0; i < n; ++i)
    {
        chain[i] = i + 1 < n ? std::vector<int>{i + 1} : std::vector<int>{};
    }
    auto successors = [](const std::vector<int>& edges) { return &edges; };
    EXPECT_TRUE(Graph::TarjanScc(&chain, nullptr, successors, false).empty());

    std::map<int, std::vector<int>> cycle;
    for (int i = 0; i < n; ++i)
    {
        // The remainder sends the last vertex back to 0. The search starts at 0, the smallest key,
        // so n - 1 is pushed last and popped first.
        cycle[i] = {(i + 1) % n};
    }
    auto sccs = Graph::TarjanScc(&cycle, nullptr, successors, false);
    ASSERT_EQ(sccs.size(), 1u);
    ASSERT_EQ(sccs[0].size(), static_cast<size_t>(n));
    EXPECT_EQ(sccs[0].front(), n - 1);
    EXPECT_EQ(sccs[0].back(), 0);
}

namespace
{

// The textbook recursive search, used as the reference for the listed order.
struct RecursiveTarjan
{
    RecursiveTarjan(const std::map<int, std::vector<int>>& g, bool singles)
        : graph(g), includeSingles(singles)
    {
    }

    // Held by reference, so the graph must outlive this object and stay unchanged during the
    // search.
    const std::map<int, std::vector<int>>& graph;
    bool includeSingles;
    // An entry in index also marks a vertex as visited.
    std::map<int, int> index, low;
    std::vector<int> stack;
    std::map<int, bool> onStack;
    int next = 0;
    std::vector<std::vector<int>> out;

    // Recurses once per vertex on the path, which suits only small graphs. Call it only for a
    // vertex that has no index yet.
    void Visit(int k)
    {
        index[k] = low[k] = next++;
        stack.push_back(k);
        onStack[k] = true;
        for (int s : graph.at(k))
        {
            if (!index.contains(s))
            {
                Visit(s);
                // A child may reach further back than k does, so its low value carries over.
                low[k] = std::min(low[k], low[s]);
            }
            else if (onStack[s])
            {
                // Only vertices still on the stack count. One that has left it belongs to a
                // finished component and must not lower k.
                low[k] = std::min(low[k], index[s]);
            }
        }
        // k can reach an older vertex, so it stays on the stack for that component's root to pop.
        if (low[k] != index[k])
        {
            return;
        }
        std::vector<int> scc;
        int popped;
        do
        {
            popped = stack.back();
            stack.pop_back();
            onStack[popped] = false;
            scc.push_back(popped);
        } while (popped != k);
        // A component of one vertex is a cycle only if the vertex lists itself.
        const auto& own = graph.at(k);
        bool selfLoop = std::find(own.begin(), own.end(), k) != own.end();
        if (scc.size() > 1 || includeSingles || selfLoop)
        {
            out.push_back(scc);
        }
    }
};

}  // namespace

TEST(TarjanScc, AgreesWithRecursiveSearchOnRandomGraphs)
{
    // The standard fixes this generator's output, so a failing round can be repeated.
    std::mt19937 rng(12345);
    auto successors = [](const std::vector<int>& edges) { return &edges; };
    for (int round = 0; round < 200; ++round)
    {
        // Between 1 and 30 vertices, and from 0 to 3n - 1 edges.
        int n = 1 + static_cast<int>(rng() % 30);
        int edges = static_cast<int>(rng() % (3 * n));
        std::map<int, std::vector<int>> graph;
        for (int i = 0; i < n; ++i)
        {
            // Creates an empty list for each vertex. Without it, an edge could lead to a vertex
            // that is not a key, and the lookup would throw.
            graph[i];
        }
        for (int e = 0; e < edges; ++e)
        {
            // Self loops and duplicate edges can occur and are wanted here.
            graph[static_cast<int>(rng() % n)].push_back(static_cast<int>(rng() % n));
        }
        for (bool singles : {false, true})
        {
            RecursiveTarjan reference(graph, singles);
            // Starts are taken in key order, and visited vertices are skipped, so both searches
            // list components in the same order.
            for (const auto& entry : graph)
            {
                if (!reference.index.contains(entry.first))
                {
                    reference.Visit(entry.first);
                }
            }
            ASSERT_EQ(Graph::TarjanScc(&graph, nullptr, successors, singles), reference.out)
                << "round " << round;
        }
    }
}
