// Event ids: handed out from 1 in first-use order, once per concrete class, from any thread.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "kestrel/framework/core/BaseEventArgs.h"
#include "kestrel/framework/core/EventIdToTypeMap.h"
#include "kestrel/framework/core/Exceptions.h"
#include "support/ErrorOf.h"

using KestrelTest::ErrorOf;

namespace VEX::Kestrel::Core
{

// Each N makes a separate class with its own id. Ids are shared by the whole process, so a test
// that needs an unused class must pick an N that no other test uses.
template <int N>
class NumberedArgs final : public BaseEventArgs
{
public:
    static int TheEventId()
    {
        // The initialiser of a function static runs once, on the first call, even when threads
        // race for it. That matters because a second Generate for the same class throws.
        static const int s_Id = EventIdToTypeMap::Generate<NumberedArgs>();
        return s_Id;
    }
    int EventId() const override { return TheEventId(); }
};

// Adds no EventId override, and serves as the class that Generate must refuse.
class AbstractArgs : public BaseEventArgs
{
};

}  // namespace VEX::Kestrel::Core

using namespace VEX::Kestrel::Core;

namespace
{

// Ids given so far in this process: they are consecutive from 1.
int IdsGiven()
{
    // Probes upward until an id is missing, so the count is right only while ids have no gaps.
    // With none given it returns 0.
    int n = 0;
    while (EventIdToTypeMap::HasEventId(n + 1))
    {
        ++n;
    }
    return n;
}

}  // namespace

TEST(EventIdToTypeMapDeathTest, IdsStartAtOneInFirstUseOrder)
{
    // Run in a fresh process, where no class has been used yet.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The checks are folded into one flag because the parent sees only the child's exit code and
    // stderr text. Class 101 is used before 100 and so gets id 1, which shows that order of use
    // decides, not N.
    EXPECT_EXIT(
        {
            bool ok = !EventIdToTypeMap::HasEventId(1);
            ok = ok && NumberedArgs<101>::TheEventId() == 1;
            ok = ok && NumberedArgs<100>::TheEventId() == 2;
            ok = ok && NumberedArgs<101>().EventId() == 1;
            ok = ok && EventIdToTypeMap::HasEventId(2) && !EventIdToTypeMap::HasEventId(3) &&
                 !EventIdToTypeMap::HasEventId(0);
            ok = ok && EventIdToTypeMap::GetEventType(2) == typeid(NumberedArgs<100>);
            std::fprintf(stderr, ok ? "ids ok\n" : "ids wrong\n");
            std::exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "ids ok");
}

TEST(EventIdToTypeMap, FirstUseGivesTheNextIdAndBothMapsAnswer)
{
    // Other tests in this process may already have taken ids, so expectations are relative to this
    // count.
    int before = IdsGiven();
    // Asking about a class does not give it an id.
    EXPECT_FALSE(EventIdToTypeMap::HasEventType<NumberedArgs<1>>());
    int a = NumberedArgs<1>::TheEventId();
    int b = NumberedArgs<2>::TheEventId();
    EXPECT_EQ(a, before + 1);
    EXPECT_EQ(b, before + 2);
    EXPECT_EQ(NumberedArgs<1>::TheEventId(), a);
    EXPECT_TRUE(EventIdToTypeMap::HasEventType<NumberedArgs<1>>());
    EXPECT_EQ(EventIdToTypeMap::GetEventId<NumberedArgs<2>>(), b);
    EXPECT_EQ(EventIdToTypeMap::GetEventType(a), typeid(NumberedArgs<1>));
    EXPECT_FALSE(EventIdToTypeMap::HasEventId(b + 1));
    EXPECT_THROW(EventIdToTypeMap::GetEventType(b + 1), KeyNotFoundException);
    EXPECT_THROW(EventIdToTypeMap::GetEventType(0), KeyNotFoundException);
    // Looking up a class that was never used throws instead of generating an id.
    EXPECT_THROW(EventIdToTypeMap::GetEventId<NumberedArgs<3>>(), KeyNotFoundException);
}

TEST(EventIdToTypeMap, NonConcreteTypesGetNoId)
{
    int before = IdsGiven();
    EXPECT_EQ(ErrorOf<ArgumentException>([] { EventIdToTypeMap::Generate<AbstractArgs>(); }),
              "Type 'VEX.Kestrel.Core.AbstractArgs' is not a concrete class.");
    EXPECT_EQ(ErrorOf<ArgumentException>([] { EventIdToTypeMap::Generate<int>(); }),
              "Type 'int' is not a concrete class.");
    EXPECT_FALSE(EventIdToTypeMap::HasEventType<AbstractArgs>());
    // Both refused calls left the sequence untouched, so the next class still gets before + 1.
    EXPECT_EQ(IdsGiven(), before);
}

TEST(EventIdToTypeMap, SecondGenerateFailsAndTheClassKeepsItsId)
{
    // This first use fills the static, so the direct Generate call below is the second one for the
    // class.
    int id = NumberedArgs<4>::TheEventId();
    int before = IdsGiven();
    EXPECT_THROW(EventIdToTypeMap::Generate<NumberedArgs<4>>(), ArgumentException);
    EXPECT_EQ(EventIdToTypeMap::GetEventId<NumberedArgs<4>>(), id);
    EXPECT_EQ(IdsGiven(), before);  // the refused call used up no id
}

namespace
{

// Expands the sequence 0 to 31 into pointers to the TheEventId of NumberedArgs<1000> to
// NumberedArgs<1031>, clear of the numbers used by the other tests. Taking the addresses calls
// nothing, so no id is given yet.
template <int... N>
std::vector<int (*)()> IdGetters(std::integer_sequence<int, N...>)
{
    return {&NumberedArgs<1000 + N>::TheEventId...};
}

}  // namespace

TEST(EventIdToTypeMap, ConcurrentFirstUseGivesDistinctConsecutiveIds)
{
    const std::vector<int (*)()> getters = IdGetters(std::make_integer_sequence<int, 32>{});
    int before = IdsGiven();
    // Each thread appends only to its own inner vector, and the outer one is sized up front, so no
    // lock is needed.
    std::vector<std::vector<int>> seen(8);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
    {
        threads.emplace_back(
            [t, &getters, &seen]
            {
                // Each thread walks the classes in its own order, so first uses race.
                for (size_t i = 0; i < getters.size(); ++i)
                {
                    // 7 and 32 share no factor, so every thread visits all 32 classes exactly
                    // once. The offset shifts the start: thread 1 begins 5, 12, 19.
                    seen[t].push_back(getters[(i * 7 + static_cast<size_t>(t) * 5) % getters.size()]());
                }
            });
    }
    for (auto& th : threads)
    {
        th.join();
    }
    // 32 distinct ids with lowest before + 1 and highest before + 32 leave no room for a gap or a
    // duplicate.
    std::set<int> ids;
    for (auto get : getters)
    {
        ids.insert(get());
    }
    ASSERT_EQ(ids.size(), getters.size());
    EXPECT_EQ(*ids.begin(), before + 1);
    EXPECT_EQ(*ids.rbegin(), before + static_cast<int>(getters.size()));
    for (int t = 0; t < 8; ++t)
    {
        for (size_t i = 0; i < getters.size(); ++i)
        {
            // Repeats the thread's walk to find which class each recorded id belongs to. A thread
            // that lost the race must have seen the same id as the winner.
            EXPECT_EQ(seen[t][i], getters[(i * 7 + static_cast<size_t>(t) * 5) % getters.size()]());
        }
    }
}
