// Keyed min-priority queue: order and tie rules, heap positions after removals, node pools, and
// the error messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "kestrel/framework/core/MinPriorityQueue.h"
#include "support/ErrorOf.h"

using KestrelTest::ErrorOf;
using namespace VEX::Kestrel::Core;

namespace
{

// A key whose hash is the same for every value, so all its keys share one bucket of the key map.
struct SameHashKey
{
    int id = 0;
    bool operator==(const SameHashKey&) const = default;
};

// ExpectHeapValid streams a failing node's key, so a queue keyed by this type needs the operator.
// The duplicate-key error does not use it and shows the type's name.
std::ostream& operator<<(std::ostream& out, const SameHashKey& key)
{
    return out << key.id;
}

}  // namespace

// The unnamed namespace is closed here because std::hash cannot be specialized inside it, and this
// must come before the first queue keyed by SameHashKey. With one hash for all ids, just
// operator== can tell two keys apart.
template <>
struct std::hash<SameHashKey>
{
    size_t operator()(const SameHashKey&) const { return 42; }
};

namespace
{

using Queue = MinPriorityQueue<std::string, int>;
using NodePtr = Queue::NodePtr;

// Iterating a queue yields its nodes in heap-array order, so one walk checks the stored positions,
// the owner pointers and the heap rule. The ASSERT macros return from this function, not from the
// calling test, so a caller that must stop at the first broken state wraps the call in
// ASSERT_NO_FATAL_FAILURE.
template <class Q>
void ExpectHeapValid(const Q& queue)
{
    int32_t position = 0;
    std::vector<int32_t> priorities;
    for (const auto& node : queue)
    {
        ASSERT_EQ(node->QueueIndex(), position) << "node " << node->Key();
        ASSERT_EQ(node->Queue(), &queue);
        if (position > 0)
        {
            // The parent of position p is (p - 1) / 2: positions 3 and 4 both look at 1, and 1 and
            // 2 look at 0. Equal priorities are allowed, hence LE and not LT.
            ASSERT_LE(priorities[static_cast<size_t>((position - 1) / 2)], node->Priority());
        }
        priorities.push_back(node->Priority());
        ++position;
    }
    ASSERT_EQ(position, queue.Count());
}

// Hands out the nodes it was given back, and counts the traffic.
class RecyclingPool : public IMinPriorityQueueNodePool<std::string, int>
{
public:
    // The node given back last goes out first. made grows just when idle is empty, so acquired
    // minus made is the number of reuses.
    NodePtr Acquire() override
    {
        ++acquired;
        if (!idle.empty())
        {
            NodePtr node = idle.back();
            idle.pop_back();
            return node;
        }
        ++made;
        return std::make_shared<MinPriorityQueueNode<std::string, int>>();
    }
    // The node is stored as it arrives: clearing its key, value and priority is left to the queue.
    void Release(NodePtr node) override { idle.push_back(std::move(node)); }

    std::vector<NodePtr> idle;
    int acquired = 0;
    int made = 0;
};

// Always hands out the same node, whether or not a queue holds it.
class SharingPool : public IMinPriorityQueueNodePool<std::string, int>
{
public:
    NodePtr Acquire() override { return node; }
    void Release(NodePtr) override {}
    NodePtr node = std::make_shared<MinPriorityQueueNode<std::string, int>>();
};

}  // namespace

TEST(MinPriorityQueue, PopsSmallestFirstAndKeepsEqualPrioritiesInHeapOrder)
{
    Queue queue;
    // After the inserts the heap is [b3, d3, c8, a5]: d rises past a, whose 5 is larger, and stops
    // under b, whose 3 is equal. Popping b moves a to the root, and d, the smaller child, rises
    // above it.
    queue.Insert("a", 1, 5);
    queue.Insert("b", 2, 3);
    queue.Insert("c", 3, 8);
    queue.Insert("d", 4, 3);
    EXPECT_EQ(queue.Min()->Key(), "b");
    EXPECT_EQ(queue.Min()->Value(), 2);
    queue.PopMin();
    EXPECT_EQ(queue.Min()->Key(), "d");
    queue.PopMin();
    EXPECT_EQ(queue.Min()->Key(), "a");
    EXPECT_EQ(queue.Count(), 2);
    ExpectHeapValid(queue);
}

TEST(MinPriorityQueue, TieRulesWhenSiftingDown)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<std::string, int32_t>> inserts;
        std::string expectedMinAfterPop;
    };
    const Case cases[] = {
        // The node moved to the root stays above an equal child.
        {"parent wins", {{"r", 1}, {"l", 5}, {"x", 5}}, "x"},
        // Between two equal children the left one rises.
        {"left child wins", {{"r", 1}, {"l", 5}, {"rt", 5}, {"z", 9}}, "l"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Queue queue;
        for (const auto& [key, priority] : c.inserts)
        {
            queue.Insert(key, 0, priority);
        }
        // The pop moves the last node to the root and sifts it down. In the first case x (5) meets
        // l (5) and stays, since a child must be smaller to rise. In the second z (9) has to sink,
        // and of l and rt, both 5, the one at position 1 wins over the one at position 2.
        queue.PopMin();
        EXPECT_EQ(queue.Min()->Key(), c.expectedMinAfterPop);
        ExpectHeapValid(queue);
    }
}

TEST(MinPriorityQueue, RemoveAnywhereKeepsPositionsAndOrder)
{
    Queue queue;
    const int32_t priorities[] = {4, 9, 2, 7, 1, 8, 3, 6, 5, 0};
    for (int i = 0; i < 10; ++i)
    {
        queue.Insert("k" + std::to_string(i), i, priorities[i]);
    }
    EXPECT_TRUE(queue.Remove("k3"));
    EXPECT_TRUE(queue.Remove("k5"));
    EXPECT_FALSE(queue.Remove("k5"));
    EXPECT_FALSE(queue.Remove("absent"));
    ExpectHeapValid(queue);

    std::vector<int32_t> popped;
    while (queue.Count() > 0)
    {
        popped.push_back(queue.Min()->Priority());
        queue.PopMin();
        ExpectHeapValid(queue);
    }
    // k3 had priority 7 and k5 had 8, so just these two are missing from 0 to 9.
    EXPECT_EQ(popped, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 9}));
}

TEST(MinPriorityQueue, RandomOperationsMatchAnOrderedReference)
{
    std::mt19937 rng(7);
    // The raw pointer is kept to read the counters later. Ownership goes to the shared_ptr on the
    // next line, so pool stays valid as long as the queue holds it.
    RecyclingPool* pool = new RecyclingPool;
    Queue queue(16, std::shared_ptr<RecyclingPool>(pool));
    std::map<std::string, int32_t> reference;
    for (int step = 0; step < 5000; ++step)
    {
        std::string key = "k" + std::to_string(rng() % 64);
        switch (rng() % 3)
        {
            case 0:
                if (!reference.contains(key))
                {
                    // The cast comes before the subtraction because the engine's numbers are
                    // unsigned: 3 - 10 would wrap instead of giving -7. The range is -10 to 9,
                    // narrow enough for many of the 64 keys to tie.
                    int32_t priority = static_cast<int32_t>(rng() % 20) - 10;
                    queue.Insert(key, step, priority);
                    reference[key] = priority;
                }
                break;
            case 1:
                // erase returns 1 for a known key and 0 otherwise, so this removes from both sides
                // and compares whether they knew the key.
                ASSERT_EQ(queue.Remove(key), reference.erase(key) == 1);
                break;
            default:
                if (!reference.empty())
                {
                    // The key is copied because PopMin resets the node. The reference cannot say
                    // which of several equal priorities comes first, so the chosen key's priority
                    // is compared with the smallest, and that same key is then erased to keep both
                    // sides in step.
                    std::string minKey = queue.Min()->Key();
                    ASSERT_EQ(reference.at(minKey),
                              std::min_element(reference.begin(), reference.end(),
                                               [](auto& a, auto& b) { return a.second < b.second; })
                                  ->second);
                    queue.PopMin();
                    reference.erase(minKey);
                }
                break;
        }
        ASSERT_EQ(queue.Count(), static_cast<int32_t>(reference.size()));
        ASSERT_NO_FATAL_FAILURE(ExpectHeapValid(queue));
    }
    // Every removal went back to the pool: no more nodes were made than keys live at once.
    EXPECT_LE(pool->made, 64);
}

TEST(MinPriorityQueue, LookupsByKey)
{
    Queue queue;
    queue.Insert("a", 10, 1);
    queue.Insert("b", 20, 2);
    EXPECT_TRUE(queue.ContainsKey("b"));
    EXPECT_FALSE(queue.ContainsKey("c"));
    EXPECT_EQ(queue["b"]->Value(), 20);
    NodePtr node;
    EXPECT_TRUE(queue.TryGetQueueNode("a", node));
    EXPECT_EQ(node->Value(), 10);
    // node still points to a from the lookup before, so the null check below shows that a failed
    // lookup clears the argument.
    EXPECT_FALSE(queue.TryGetQueueNode("c", node));
    EXPECT_EQ(node, nullptr);
    EXPECT_EQ(ErrorOf([&] { (void)queue["zz"]; }), "Key 'zz' not found.");
}

TEST(MinPriorityQueue, ErrorsLeaveTheQueueUnchanged)
{
    auto pool = std::make_shared<RecyclingPool>();
    Queue queue(pool);
    EXPECT_EQ(ErrorOf([&] { (void)queue.Min(); }), "Empty queue.");
    EXPECT_EQ(ErrorOf([&] { queue.PopMin(); }), "Empty queue.");

    queue.Insert("a", 1, 5);
    // The refused call carries value 2 and priority 1, and the checks after it would see either if
    // the old node had been touched. acquired staying at 1 shows that the duplicate is found
    // before the pool is asked for a node.
    EXPECT_EQ(ErrorOf([&] { queue.Insert("a", 2, 1); }), "Duplicate key 'a'");
    EXPECT_EQ(queue.Count(), 1);
    EXPECT_EQ(queue.Min()->Priority(), 5);
    EXPECT_EQ(queue.Min()->Value(), 1);
    EXPECT_EQ(pool->acquired, 1);

    MinPriorityQueue<int, int> numbers;
    numbers.Insert(42, 0, 0);
    EXPECT_EQ(ErrorOf([&] { numbers.Insert(42, 0, 0); }), "Duplicate key '42'");

    try
    {
        Queue negative(-1);
        ADD_FAILURE() << "no error";
    }
    catch (const ArgumentOutOfRangeException& e)
    {
        EXPECT_EQ(e.ParamName(), "capacity");
    }
}

TEST(MinPriorityQueue, NodeStillHeldByAQueueIsRefused)
{
    auto pool = std::make_shared<SharingPool>();
    Queue queue(pool);
    queue.Insert("a", 1, 1);
    // The pool hands out the node that already holds a. Priority 0 would make b the new minimum,
    // so a still being Min shows that the node was refused before it was overwritten.
    EXPECT_EQ(ErrorOf([&] { queue.Insert("b", 2, 0); }), "Queue node in use.");
    EXPECT_FALSE(queue.ContainsKey("b"));
    EXPECT_EQ(queue.Count(), 1);
    EXPECT_EQ(queue.Min()->Key(), "a");

    Queue other(pool);
    // The node belongs to the first queue, not to this one, so ownership by a different queue is
    // refused as well.
    EXPECT_EQ(ErrorOf([&] { other.Insert("c", 3, 0); }), "Queue node in use.");
    EXPECT_EQ(other.Count(), 0);
}

TEST(MinPriorityQueue, RemovedNodesAreResetAndReturnedToThePool)
{
    auto pool = std::make_shared<RecyclingPool>();
    Queue queue(pool);
    queue.Insert("a", 7, 3);
    NodePtr held = queue["a"];
    EXPECT_TRUE(queue.Remove("a"));
    ASSERT_EQ(pool->idle.size(), 1u);
    EXPECT_EQ(pool->idle[0], held);
    EXPECT_EQ(held->Queue(), nullptr);
    EXPECT_EQ(held->Key(), "");
    EXPECT_EQ(held->Value(), 0);
    EXPECT_EQ(held->Priority(), 0);

    // The pool returns the same node, so held now describes b. A node pointer kept past the
    // removal of its key can come to stand for another entry.
    queue.Insert("b", 8, 1);
    EXPECT_EQ(queue.Min(), held);
    EXPECT_EQ(held->Key(), "b");
}

TEST(MinPriorityQueue, NodesOutlivingTheirQueueAreFree)
{
    NodePtr kept;
    {
        Queue queue;
        queue.Insert("a", 1, 1);
        // kept outlives the queue, so the queue has to clear the owner pointer when it is
        // destroyed, or Queue() would return a dangling address.
        kept = queue.Min();
    }
    EXPECT_EQ(kept->Queue(), nullptr);
}

TEST(MinPriorityQueue, KeysSharingABucketAreFoundAndRemovedAnywhereInIt)
{
    MinPriorityQueue<SameHashKey, int> queue;
    for (int id = 0; id < 40; ++id)
    {
        // Priorities fall as ids rise: id 0 gets 40 and id 39 gets 1, so keys are popped in the
        // reverse of the order they were added.
        queue.Insert(SameHashKey{id}, id * 10, 40 - id);
    }
    EXPECT_EQ(ErrorOf([&] { queue.Insert(SameHashKey{7}, 0, 0); }),
              "Duplicate key '" + TypeName<SameHashKey>() + "'");
    // The first, a middle and the last key added, then the root.
    for (int id : {0, 20, 39})
    {
        EXPECT_TRUE(queue.Remove(SameHashKey{id}));
        EXPECT_FALSE(queue.ContainsKey(SameHashKey{id}));
    }
    queue.PopMin();  // id 38, priority 2
    ExpectHeapValid(queue);
    for (int id = 0; id < 40; ++id)
    {
        const bool present = id != 0 && id != 20 && id != 38 && id != 39;
        ASSERT_EQ(queue.ContainsKey(SameHashKey{id}), present) << id;
        if (present)
        {
            EXPECT_EQ(queue[SameHashKey{id}]->Value(), id * 10);
        }
    }
    std::vector<int> popped;
    while (queue.Count() > 0)
    {
        popped.push_back(queue.Min()->Key().id);
        queue.PopMin();
    }
    std::vector<int> expected;
    for (int id = 37; id >= 1; --id)
    {
        if (id != 20)
        {
            expected.push_back(id);
        }
    }
    EXPECT_EQ(popped, expected);
}

TEST(MinPriorityQueue, GrowsFromEmptyAndKeepsEveryKey)
{
    // Many keys through a queue sized for none: the key map and heap grow many times over.
    std::mt19937 rng(11);
    MinPriorityQueue<int, int> queue;
    // 20000 keys share 1000 priorities, from -500 to 499, so the reference must allow duplicates.
    // Its order within one priority need not match the queue's, which is why the final comparison
    // uses priorities alone.
    std::multimap<int32_t, int> reference;  // priority -> key
    const int keys = 20000;
    for (int key = 0; key < keys; ++key)
    {
        const int32_t priority = static_cast<int32_t>(rng() % 1000) - 500;
        queue.Insert(key * 7919, key, priority);  // spread keys, so buckets are shared too
        reference.emplace(priority, key);
    }
    for (int key = 0; key < keys; key += 3)
    {
        ASSERT_TRUE(queue.Remove(key * 7919));
    }
    ASSERT_NO_FATAL_FAILURE(ExpectHeapValid(queue));
    for (int key = 0; key < keys; ++key)
    {
        ASSERT_EQ(queue.ContainsKey(key * 7919), key % 3 != 0) << key;
    }
    std::vector<int32_t> expected;
    for (const auto& [priority, key] : reference)
    {
        if (key % 3 != 0)
        {
            expected.push_back(priority);
        }
    }
    std::vector<int32_t> popped;
    while (queue.Count() > 0)
    {
        // The value is the plain index the key was made from, so a node whose key and value came
        // apart would show here.
        EXPECT_EQ(queue.Min()->Key(), queue.Min()->Value() * 7919);
        popped.push_back(queue.Min()->Priority());
        queue.PopMin();
    }
    EXPECT_EQ(popped, expected);
}

TEST(MinPriorityQueue, FreedNodesKeepTheirLastPosition)
{
    auto pool = std::make_shared<RecyclingPool>();
    NodePtr kept;
    {
        Queue queue(pool);
        for (int i = 0; i < 6; ++i)
        {
            // Ascending priorities need no swaps, so k0 to k5 sit at positions 0 to 5.
            queue.Insert("k" + std::to_string(i), i, i);
        }
        NodePtr removed = queue["k4"];
        ASSERT_EQ(removed->QueueIndex(), 4);
        EXPECT_TRUE(queue.Remove("k4"));
        // Removal clears the owner but leaves the index, so QueueIndex() tells a place in a heap
        // just while Queue() is not null.
        EXPECT_EQ(removed->QueueIndex(), 4);
        EXPECT_EQ(removed->Queue(), nullptr);

        kept = queue["k5"];
        EXPECT_EQ(kept->QueueIndex(), 4) << "the last node moved into the hole";
    }
    EXPECT_EQ(kept->Queue(), nullptr);
    EXPECT_EQ(kept->QueueIndex(), 4);
}

TEST(MinPriorityQueue, DefaultPoolNodesMayOutliveQueueAndPoolOnAnyThread)
{
    std::vector<NodePtr> kept;
    {
        Queue queue;
        for (int i = 0; i < 100; ++i)
        {
            queue.Insert("k" + std::to_string(i), i, i);
        }
        for (const NodePtr& node : queue)
        {
            kept.push_back(node);
        }
        for (int i = 0; i < 50; ++i)
        {
            queue.PopMin();
        }
        // Released nodes' memory serves new nodes, which start out fresh.
        queue.Insert("fresh", 7, -1);
        EXPECT_EQ(queue.Min()->Key(), "fresh");
        EXPECT_EQ(queue.Min()->Value(), 7);
    }
    // The queue and its pool are gone; the nodes still read, and go on another thread.
    EXPECT_EQ(kept.size(), 100u);
    for (const NodePtr& node : kept)
    {
        EXPECT_EQ(node->Queue(), nullptr);
    }
    // The vector is moved into the thread so that these references are dropped there; a copy would
    // leave others behind on this thread. mutable is needed for the lambda to clear its own
    // vector.
    std::thread dropper([nodes = std::move(kept)]() mutable { nodes.clear(); });
    dropper.join();

    // Nodes dropped on one thread while their pool makes new ones on another.
    Queue queue;
    std::vector<NodePtr> handedOver;
    for (int i = 0; i < 1000; ++i)
    {
        queue.Insert("a" + std::to_string(i), i, i);
        // The queue is empty at the start of each round, so Min() is the node just inserted, and
        // handedOver keeps it alive after the pop.
        handedOver.push_back(queue.Min());
        queue.PopMin();
    }
    std::thread other([nodes = std::move(handedOver)]() mutable { nodes.clear(); });
    for (int i = 0; i < 1000; ++i)
    {
        queue.Insert("b" + std::to_string(i), i, i);
    }
    other.join();
    EXPECT_EQ(queue.Count(), 1000);
    ExpectHeapValid(queue);
}
