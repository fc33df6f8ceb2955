// ListenerList: changes made while a dispatch runs, nested dispatches, failures, and use from
// several threads.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "kestrel/framework/core/ListenerList.h"

using namespace VEX::Kestrel::Core;

namespace
{

using Log = std::vector<std::string>;

// A listener that compares by name, as delegates compare by target.
struct Named
{
    std::string name;
    Log* log;
    void operator()(int value) const { log->push_back(name + ":" + std::to_string(value)); }
    bool operator==(const Named& other) const { return name == other.name; }
};

}  // namespace

// Whatever removes a later listener during a dispatch, that listener is not called by it; one
// added during the dispatch is called from the next one on.
TEST(ListenerListTest, ChangesDuringADispatchSkipTheRemovedAndDeferTheAdded)
{
    using Remove = std::function<void(ListenerList<Named>&, int laterId)>;
    const std::vector<std::pair<const char*, Remove>> removals{
        {"by id", [](ListenerList<Named>& l, int id) { EXPECT_TRUE(l.Remove(id)); }},
        {"last equal",
         [](ListenerList<Named>& l, int) {
             EXPECT_TRUE(l.RemoveLast(Named{"later", nullptr}));
         }},
        {"every equal",
         [](ListenerList<Named>& l, int) {
             EXPECT_EQ(l.RemoveAll(Named{"later", nullptr}), 1);
         }},
    };
    for (const auto& [what, remove] : removals)
    {
        SCOPED_TRACE(what);
        Log log;
        ListenerList<Named> list;
        list.Add(Named{"first", &log});
        const int laterId = list.Add(Named{"later", &log});
        list.Add(Named{"last", &log});
        bool changed = false;
        // The change is made from inside the dispatch, right after the first call.
        list.ForEach(
            [&](const Named& listener)
            {
                listener(1);
                if (!changed)
                {
                    changed = true;
                    remove(list, laterId);
                    list.Add(Named{"added", &log});
                }
            });
        EXPECT_EQ(log, (Log{"first:1", "last:1"}));
        log.clear();
        list.Invoke(2);
        EXPECT_EQ(log, (Log{"first:2", "last:2", "added:2"}));
        EXPECT_EQ(list.Count(), 3);
    }
}

TEST(ListenerListTest, RemoveLastTakesTheNewestDuplicateAndRemoveAllEvery)
{
    Log log;
    ListenerList<Named> list;
    list.Add(Named{"a", &log});
    list.Add(Named{"b", &log});
    list.Add(Named{"a", &log});
    list.Add(Named{"b", &log});
    EXPECT_TRUE(list.RemoveLast(Named{"a", nullptr}));
    list.Invoke(1);
    EXPECT_EQ(log, (Log{"a:1", "b:1", "b:1"}));
    EXPECT_EQ(list.RemoveAll(Named{"b", nullptr}), 2);
    EXPECT_EQ(list.RemoveAll(Named{"b", nullptr}), 0);
    EXPECT_FALSE(list.RemoveLast(Named{"z", nullptr}));
    EXPECT_FALSE(list.Remove(-5));
    EXPECT_EQ(list.Count(), 1);
}

// A listener that dispatches again: the nested dispatch sees the list as it is then, and the
// outer one goes on with its own set afterwards.
TEST(ListenerListTest, NestedDispatchesEachCallTheirOwnSet)
{
    Log log;
    ListenerList<std::function<void(int)>> list;
    list.Add([&](int depth) { log.push_back("a" + std::to_string(depth)); });
    int bId = 0;
    bId = list.Add(
        [&](int depth)
        {
            log.push_back("b" + std::to_string(depth));
            if (depth == 0)
            {
                list.Add([&](int d) { log.push_back("new" + std::to_string(d)); });
                list.Invoke(1);
                list.Remove(bId);
            }
        });
    list.Add([&](int depth) { log.push_back("c" + std::to_string(depth)); });
    list.Invoke(0);
    EXPECT_EQ(log, (Log{"a0", "b0", "a1", "b1", "c1", "new1", "c0"}));
}

TEST(ListenerListTest, AThrowingListenerEndsTheDispatchAndKeepsTheChangesMadeBeforeIt)
{
    Log log;
    ListenerList<std::function<void()>> list;
    int addedId = 0;
    const int failingId = list.Add(
        [&]
        {
            addedId = list.Add([&] { log.push_back("added"); });
            throw std::runtime_error("listener failed");
        });
    list.Add([&] { log.push_back("after"); });
    EXPECT_THROW(list.Invoke(), std::runtime_error);
    EXPECT_TRUE(log.empty());
    list.Remove(failingId);
    list.Invoke();
    EXPECT_EQ(log, (Log{"after", "added"}));
    EXPECT_NE(addedId, 0);
}

TEST(ListenerListTest, AListDestroyedByItsListenerCallsNoMore)
{
    Log log;
    auto list = std::make_unique<ListenerList<std::function<void()>>>();
    list->Add(
        [&]
        {
            log.push_back("destroyer");
            list.reset();
        });
    list->Add([&] { log.push_back("after"); });
    list->Invoke();
    EXPECT_EQ(log, (Log{"destroyer"}));
}

TEST(ListenerListTest, IdsAreUniqueAcrossLists)
{
    ListenerList<std::function<void()>> first;
    ListenerList<std::function<void(int)>, std::mutex> second;
    const int a = first.Add([] {});
    const int b = second.Add([](int) {});
    EXPECT_NE(a, b);
    EXPECT_FALSE(first.Remove(b));
    EXPECT_EQ(first.Count(), 1);
}

// With a mutex, threads add, dispatch and remove at once; each thread's own dispatch reaches its
// listener while it is in the list, and the list ends empty.
TEST(ListenerListTest, ThreadsMayAddDispatchAndRemoveAtOnce)
{
    constexpr int kThreads = 4;
    constexpr int kRounds = 200;
    ListenerList<std::function<void()>, std::mutex> list;
    std::vector<int> ownCalls(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back(
            [&, t]
            {
                for (int round = 0; round < kRounds; ++round)
                {
                    const std::thread::id me = std::this_thread::get_id();
                    int calls = 0;
                    const int id = list.Add(
                        [&calls, me]
                        {
                            if (std::this_thread::get_id() == me)
                            {
                                ++calls;
                            }
                        });
                    list.Invoke();
                    list.Remove(id);
                    list.Invoke();
                    ownCalls[static_cast<size_t>(t)] += calls;
                }
            });
    }
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    for (int calls : ownCalls)
    {
        EXPECT_EQ(calls, kRounds);
    }
    EXPECT_TRUE(list.Empty());
}
