// Reference pools: LIFO reuse, counters, capacities, the untyped view, the thread-safe pool under
// several threads, and the pool module's checks and pool choice.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/RefPool.h"
#include "kestrel/framework/core/RefPoolModule.h"
#include "kestrel/framework/core/ThreadSafeRefPool.h"

using namespace VEX::Kestrel::Core;

namespace VEX::Kestrel::Core::PoolSamples
{
// Plain class without the thread-safe mark, so the module is expected to give it an ordinary pool.
// The value field lets a test recognise an object that comes back.
struct Item
{
    int value = 0;
};
struct Other
{
};
struct Marked : RequireThreadSafeRefPoolAttribute
{
};
// Carries the mark through Marked alone, so the pool choice has to follow inheritance and not just
// direct bases.
struct MarkedByBase : Marked
{
};
class Interface
{
public:
    virtual ~Interface() = default;
    virtual void Run() = 0;
};
// Unlike Interface it has a data member, yet the module must refuse both with the same message.
class Abstract
{
public:
    virtual ~Abstract() = default;
    virtual void Run() = 0;
    int state = 0;
};
// Refused when named by a TypeDescriptor but accepted by the type-parameter form of GetOrAdd.
template <class T>
struct Generic
{
    T value{};
};
// The int constructor suppresses the implicit default one, so a pool would have no way to create
// objects of this class.
struct NoDefault
{
    explicit NoDefault(int) {}
};
// Tracks how many instances are alive. The count is shared by the tests that use it, so each must
// bring it back to 0 before it ends.
struct Counted
{
    Counted() { ++s_Live; }
    ~Counted() { --s_Live; }
    // Atomic because the stress test creates and destroys objects on several threads at once.
    static inline std::atomic<int> s_Live{0};
};
}  // namespace VEX::Kestrel::Core::PoolSamples

using namespace VEX::Kestrel::Core::PoolSamples;

namespace
{

// Four ints in a fixed order: a swapped pair would still compile, so keep created, acquired,
// released, dropped.
RefPoolStatistics Stats(int created, int acquired, int released, int dropped)
{
    return {created, acquired, released, dropped};
}

// Runs f and passes if it throws E, or a class derived from E, with exactly this message. Any
// other exception leaves the helper and fails the test. With param left out, an argument error
// must carry an empty parameter name.
template <class E, class F>
void ExpectError(F&& f, const std::string& message, const std::string& param = "")
{
    try
    {
        f();
        ADD_FAILURE() << "no error: " << message;
    }
    catch (const E& e)
    {
        EXPECT_EQ(std::string(e.what()), message);
        // The parameter name is compared just for argument errors; for other error types param is
        // ignored.
        if constexpr (std::is_base_of_v<ArgumentException, E>)
        {
            EXPECT_EQ(e.ParamName(), param);
        }
    }
}

}  // namespace

TEST(RefPool, AcquireReusesReleasedObjectsLastInFirstOut)
{
    RefPool<Item> pool(4);
    auto first = pool.Acquire();
    EXPECT_EQ(pool.Statistics(), Stats(1, 1, 0, 0));
    // The address is saved before the move, because the unique_ptr is null afterwards.
    Item* a = first.get();
    pool.Release(std::move(first));
    auto again = pool.Acquire();
    EXPECT_EQ(again.get(), a);
    EXPECT_EQ(pool.Statistics(), Stats(1, 2, 1, 0));

    // The pool is empty here, since its one object is held by again, so this creates a second
    // object.
    auto b = pool.Acquire();
    Item* pb = b.get();
    // a goes in first and b second, so b lies on top and must come out first.
    pool.Release(std::move(again));
    pool.Release(std::move(b));
    EXPECT_EQ(pool.Count(), 2);
    // The returned unique_ptr is a temporary that deletes its object at the end of the statement.
    // Nothing goes back to the pool, so the next Acquire reaches a.
    EXPECT_EQ(pool.Acquire().get(), pb);
    EXPECT_EQ(pool.Acquire().get(), a);
    EXPECT_EQ(pool.ObjectType(), std::type_index(typeid(Item)));
}

TEST(RefPool, CapacityLimitsWhatIsKept)
{
    struct Case
    {
        int capacity;
        int kept;
    };
    // Two objects are released in each case, so a capacity of 5 still keeps just 2.
    for (Case c : {Case{0, 0}, Case{1, 1}, Case{5, 2}})
    {
        RefPool<Counted> pool(c.capacity);
        auto x = pool.Acquire();
        auto y = pool.Acquire();
        pool.Release(std::move(x));
        pool.Release(std::move(y));
        EXPECT_EQ(pool.Count(), c.kept) << c.capacity;
        // A dropped object counts as released too. With capacity 1 the result is 2 created, 2
        // acquired, 2 released and 2 - 1 = 1 dropped.
        EXPECT_EQ(pool.Statistics(), Stats(2, 2, 2, 2 - c.kept)) << c.capacity;
        EXPECT_EQ(Counted::s_Live.load(), c.kept) << "dropped objects are destroyed";
    }
    // Each pool went out of scope with its loop round and must have destroyed the objects it still
    // kept.
    EXPECT_EQ(Counted::s_Live.load(), 0);
}

TEST(RefPool, ApplyCapacityFillsAndTrims)
{
    RefPool<Item> pool(3);
    // The pool accepts an object it did not create. It then holds 1 of 3, so ApplyCapacity has to
    // create 2 more.
    pool.Release(std::make_unique<Item>());
    pool.ApplyCapacity();
    EXPECT_EQ(pool.Count(), 3);
    EXPECT_EQ(pool.Statistics().CreateCount, 2);

    RefPool<Item> trim(3);
    // Addresses in release order, so index 0 is the oldest object, at the bottom of the stack.
    std::vector<Item*> released;
    for (int i = 0; i < 3; ++i)
    {
        auto item = std::make_unique<Item>();
        released.push_back(item.get());
        trim.Release(std::move(item));
    }
    trim.SetCapacity(1);
    EXPECT_EQ(trim.Count(), 3);  // lowering the capacity alone keeps them
    trim.ApplyCapacity();
    EXPECT_EQ(trim.Count(), 1);
    EXPECT_EQ(trim.Statistics().DropCount, 2);
    EXPECT_EQ(trim.Acquire().get(), released[0]);  // the first one released stays

    RefPool<Item> clear(5);
    clear.ApplyCapacity();
    clear.SetCapacity(2);
    // Clear empties the pool whatever the capacity: all 5 objects are dropped, not just the 3
    // above the new limit of 2. Filling and clearing count as creates and drops, not as acquires
    // or releases.
    clear.Clear();
    EXPECT_EQ(clear.Count(), 0);
    EXPECT_EQ(clear.Statistics(), Stats(5, 0, 0, 5));
}

TEST(RefPool, ArgumentChecksChangeNothing)
{
    ExpectError<ArgumentOutOfRangeException>([] { RefPool<Item> pool(-1); }, "Must be non-negative.",
                                             "initialCapacity");
    RefPool<Item> pool(2);
    ExpectError<ArgumentOutOfRangeException>([&] { pool.SetCapacity(-1); }, "Must be non-negative.", "value");
    EXPECT_EQ(pool.Capacity(), 2);
    ExpectError<ArgumentNullException>([&] { pool.Release(nullptr); }, "Value cannot be null.", "obj");
    ExpectError<ArgumentNullException>([&] { pool.ReleaseObject(RefPoolObject()); }, "Value cannot be null.",
                                       "obj");

    // Kept in a named variable so that its ownership can be checked after the refused call.
    RefPoolObject other(std::make_unique<Other>());
    ExpectError<InvalidCastException>(
        [&] { pool.ReleaseObject(std::move(other)); },
        "Unable to cast object of type 'VEX.Kestrel.Core.PoolSamples.Other' to type "
        "'VEX.Kestrel.Core.PoolSamples.Item'.");
    EXPECT_TRUE(other) << "a refused object stays with the caller";
    // The refused releases must not have been counted either.
    EXPECT_EQ(pool.Statistics(), Stats(0, 0, 0, 0));
}

TEST(RefPool, UntypedViewTakesTheExactRunTimeClass)
{
    std::shared_ptr<IBaseRefPool> pool = std::make_shared<RefPool<Item>>(2);
    RefPoolObject object = pool->AcquireObject();
    ASSERT_NE(object.Get<Item>(), nullptr);
    object.Get<Item>()->value = 7;
    pool->ReleaseObject(std::move(object));
    // A successful release empties the wrapper, in contrast to a refused one.
    EXPECT_FALSE(object);
    EXPECT_EQ(pool->Count(), 1);
    // Reading 7 shows that the same object came back and that the pool does not reset its state.
    EXPECT_EQ(std::static_pointer_cast<IRefPool<Item>>(pool)->Acquire()->value, 7);

    // A polymorphic object given through its base keeps its most derived class.
    struct Base
    {
        virtual ~Base() = default;
    };
    struct Derived : Base
    {
    };
    // The static type is Base, but its virtual destructor makes it polymorphic, so the run-time
    // type can be found from the object.
    RefPoolObject viaBase(std::unique_ptr<Base>(new Derived));
    EXPECT_EQ(viaBase.Type(), std::type_index(typeid(Derived)));
    RefPool<Derived> derivedPool(1);
    derivedPool.ReleaseObject(std::move(viaBase));
    EXPECT_EQ(derivedPool.Count(), 1);
}

namespace VEX::Kestrel::Core::PoolSamples
{
// The virtual destructor lets a pool of Args delete objects of derived classes correctly.
struct Args
{
    virtual ~Args() = default;
    int id = 0;
};
// Takes up space as the first base of SpecialArgs, which moves the Args part away from the start
// of the object.
struct Mixin
{
    virtual ~Mixin() = default;
    int pad = 1;
};
// Args is not its first base, so its Args part does not start at the object's address.
struct SpecialArgs final : Mixin, Args
{
    ~SpecialArgs() override { ++s_Destroyed; }
    static inline int s_Destroyed = 0;
};
// Has no virtual destructor, so deleting a PlainDerived through a PlainBase pointer would be
// undefined behaviour. That is why the pool must refuse such objects.
struct PlainBase
{
};
struct PlainDerived : PlainBase
{
};
}  // namespace VEX::Kestrel::Core::PoolSamples

TEST(RefPool, UntypedReleaseTakesAnObjectOfADerivedClass)
{
    RefPool<Args> pool(1);
    auto special = std::make_unique<SpecialArgs>();
    special->id = 9;
    SpecialArgs* raw = special.get();
    pool.ReleaseObject(RefPoolObject(std::move(special)));
    EXPECT_EQ(pool.Count(), 1);
    // The object came from outside, so it adds a release but no create.
    EXPECT_EQ(pool.Statistics(), Stats(0, 0, 1, 0));
    std::unique_ptr<Args> back = pool.Acquire();
    // The cast shifts raw to its Args part. A pool that kept the untyped address without this
    // shift would return a wrong pointer, and id would read wrong memory.
    EXPECT_EQ(back.get(), static_cast<Args*>(raw));
    EXPECT_EQ(back->id, 9);
    EXPECT_EQ(dynamic_cast<SpecialArgs*>(back.get()), raw);

    // Given through the pool's class, and dropped by a full pool: deleted as what it is.
    pool.Release(std::make_unique<Args>());
    // The plain Args released just before fills the single slot, so the next release must drop its
    // object.
    SpecialArgs::s_Destroyed = 0;
    pool.ReleaseObject(RefPoolObject(std::unique_ptr<Args>(std::move(back))));
    // The three releases are the special object, the plain Args and the special object again; the
    // last one is dropped.
    EXPECT_EQ(pool.Statistics(), Stats(0, 1, 3, 1));
    EXPECT_EQ(SpecialArgs::s_Destroyed, 1);

    // A class that cannot delete its derived objects does not pool them.
    RefPool<PlainBase> plain(1);
    ExpectError<InvalidCastException>(
        [&] { plain.ReleaseObject(RefPoolObject(std::make_unique<PlainDerived>())); },
        "Unable to cast object of type 'VEX.Kestrel.Core.PoolSamples.PlainDerived' to type "
        "'VEX.Kestrel.Core.PoolSamples.PlainBase'.");
    EXPECT_EQ(plain.Count(), 0);
}

TEST(RefPool, CheckValidFindsAnObjectHeldTwice)
{
    for (bool threadSafe : {false, true})
    {
        // Both kinds are held through a RefPool pointer, so one test body covers them.
        std::unique_ptr<RefPool<Item>> pool =
            threadSafe ? std::make_unique<ThreadSafeRefPool<Item>>(4) : std::make_unique<RefPool<Item>>(4);
        pool->Release(std::make_unique<Item>());
        EXPECT_TRUE(pool->CheckValid());
        Item* twice = new Item;
        pool->Release(std::unique_ptr<Item>(twice));
        // The pool now holds three entries, below its capacity of 4. At a smaller capacity this
        // release would drop the object and delete it while the pool still held it.
        pool->Release(std::unique_ptr<Item>(twice));
        EXPECT_FALSE(pool->CheckValid());
        // Hand one of the two owners back without deleting, so the object is freed once.
        pool->Acquire().release();
    }
}

// Several threads acquire and release through one pool; every object stays accounted for.
TEST(ThreadSafeRefPool, StressKeepsCountsConsistent)
{
    constexpr int Threads = 8;
    constexpr int Rounds = 5000;
    ThreadSafeRefPool<Counted> pool(16);
    std::atomic<bool> duplicateSeen{false};
    std::vector<std::thread> workers;
    for (int t = 0; t < Threads; ++t)
    {
        // t is copied because the loop changes it while the worker runs. What is captured by
        // reference outlives the workers, which are joined before the test ends.
        workers.emplace_back(
            [&, t]
            {
                std::vector<std::unique_ptr<Counted>> held;
                for (int i = 0; i < Rounds; ++i)
                {
                    // Gives 0 to 4, shifted by the thread number so that threads differ in the
                    // same round. For t = 0 and i = 2 it is 14 % 5 = 4: the worker fills up to 4
                    // objects, then releases down to 2.
                    int want = (i * 7 + t) % 5;
                    while (static_cast<int>(held.size()) < want)
                    {
                        held.push_back(pool.Acquire());
                    }
                    while (static_cast<int>(held.size()) > want / 2)
                    {
                        pool.Release(std::move(held.back()));
                        // Removes the null pointer left behind by the move.
                        held.pop_back();
                    }
                    if (i % 500 == 0)
                    {
                        // Moves the capacity from 8 up to 17 over the rounds, so filling and
                        // trimming run while other threads acquire and release.
                        pool.SetCapacity(8 + (i / 500) % 12);
                        pool.ApplyCapacity();
                        duplicateSeen = duplicateSeen || !pool.CheckValid();
                    }
                }
                // Returns what is left, without which the acquire and release counts could not
                // match.
                for (auto& h : held)
                {
                    pool.Release(std::move(h));
                }
            });
    }
    for (auto& w : workers)
    {
        w.join();
    }
    EXPECT_FALSE(duplicateSeen.load());
    EXPECT_TRUE(pool.CheckValid());
    RefPoolStatistics s = pool.Statistics();
    EXPECT_EQ(s.AcquireCount, s.ReleaseCount);
    // Each object in this test was created by the pool, so it must now be either kept or dropped.
    // An object lost or handed out twice would upset this balance.
    EXPECT_EQ(s.CreateCount, pool.Count() + s.DropCount);
    EXPECT_EQ(Counted::s_Live.load(), pool.Count());
    pool.Clear();
    EXPECT_EQ(Counted::s_Live.load(), 0);
}

TEST(RefPoolModule, StateAndDefaultCapacity)
{
    RefPoolModule module;
    EXPECT_EQ(module.DefaultCapacity(), 1);
    EXPECT_EQ(module.PoolCount(), 0);
    const TypeDescriptor* item = &TypeDescriptor::Of<Item>();
    // Run twice, before Init and after ShutDown, since the same calls must fail in both states
    // with different messages.
    std::vector<std::function<void()>> operations = {
        [&] { module.Add<Item>(); },    [&] { module.Add(item, 1); },     [&] { module.GetOrAdd<Item>(); },
        [&] { module.GetOrAdd(item); }, [&] { module.Contains<Item>(); }, [&] { module.Contains(item); },
        [&] { module.ClearAll(); },     [&] { module.Pools(); },
    };
    for (auto& op : operations)
    {
        ExpectError<InvalidOperationException>(op, "Not initialized.");
    }
    module.Init();
    ExpectError<ArgumentOutOfRangeException>([&] { module.SetDefaultCapacity(-1); }, "Must be non-negative.",
                                             "value");
    // The default is read when a pool is created: Item gets 4 here, and Other gets 2 after the
    // next change.
    module.SetDefaultCapacity(4);
    EXPECT_EQ(module.GetOrAdd<Item>()->Capacity(), 4);
    module.SetDefaultCapacity(2);
    EXPECT_EQ(module.GetOrAdd<Item>()->Capacity(), 4);  // existing pools keep theirs
    EXPECT_EQ(module.Add(&TypeDescriptor::Of<Other>())->Capacity(), 2);
    ExpectError<ArgumentOutOfRangeException>([&] { module.Add<Counted>(-1); }, "Must be non-negative.",
                                             "initCapacity");

    module.ShutDown();
    for (auto& op : operations)
    {
        ExpectError<InvalidOperationException>(op, "Already shut down.");
    }
    // The pools for Item and Other made above are gone after shutdown.
    EXPECT_EQ(module.PoolCount(), 0);
}

TEST(RefPoolModule, OnePoolPerClass)
{
    RefPoolModule module;
    module.Init();
    auto pool = module.GetOrAdd<Item>();
    EXPECT_EQ(module.GetOrAdd<Item>(), pool);
    // The typed and the descriptor forms share one set of pools, so either finds what the other
    // made.
    EXPECT_EQ(module.GetOrAdd(&TypeDescriptor::Of<Item>()), pool);
    EXPECT_EQ(module.PoolCount(), 1);
    EXPECT_TRUE(module.Contains<Item>());
    EXPECT_TRUE(module.Contains(&TypeDescriptor::Of<Item>()));
    EXPECT_FALSE(module.Contains<Other>());

    const std::string duplicate =
        "There already exists a reference pool with type 'VEX.Kestrel.Core.PoolSamples.Item'";
    // A different capacity does not make a second pool possible. No parameter name is expected
    // with this error.
    ExpectError<ArgumentException>([&] { module.Add<Item>(3); }, duplicate);
    ExpectError<ArgumentException>([&] { module.Add(&TypeDescriptor::Of<Item>()); }, duplicate);
    EXPECT_EQ(module.PoolCount(), 1);

    module.Add<Other>(2);
    // Puts an object in first, so that the zero count after ClearAll proves something.
    pool->Release(std::make_unique<Item>());
    module.ClearAll();
    EXPECT_EQ(pool->Count(), 0);
    // ClearAll empties the pools but leaves them registered.
    EXPECT_EQ(module.PoolCount(), 2);
    auto pools = module.Pools();
    // Stops the test on a wrong size, before the elements are indexed. The pools are expected in
    // the order they were added.
    ASSERT_EQ(pools.size(), 2u);
    EXPECT_EQ(pools[0]->ObjectType(), std::type_index(typeid(Item)));
    EXPECT_EQ(pools[1]->ObjectType(), std::type_index(typeid(Other)));
}

TEST(RefPoolModule, TypeChecksInOrder)
{
    RefPoolModule module;
    module.Init();
    ExpectError<ArgumentNullException>([&] { module.Add(nullptr); }, "Value cannot be null.", "type");
    ExpectError<ArgumentNullException>([&] { module.GetOrAdd(nullptr); }, "Value cannot be null.", "type");
    ExpectError<ArgumentNullException>([&] { module.Contains(nullptr); }, "Value cannot be null.", "type");
    struct Case
    {
        const TypeDescriptor* type;
        const char* message;
    };
    // The cases also fix the order of the checks: an abstract class cannot be default-constructed
    // either, yet it must be reported as abstract.
    const Case cases[] = {
        {&TypeDescriptor::Of<int>(), "Should be a class."},
        {&TypeDescriptor::Of<Interface>(), "Should not be abstract."},
        {&TypeDescriptor::Of<Abstract>(), "Should not be abstract."},
        {&TypeDescriptor::Of<Generic<int>>(), "Should not be generic."},
        {&TypeDescriptor::Of<NoDefault>(), "Should have default constructor."},
    };
    for (const Case& c : cases)
    {
        ExpectError<ArgumentException>([&] { module.Add(c.type, 1); }, c.message, "type");
        ExpectError<ArgumentException>([&] { module.GetOrAdd(c.type); }, c.message, "type");
        // Contains must throw for an unsuitable type instead of answering false.
        ExpectError<ArgumentException>([&] { module.Contains(c.type); }, c.message, "type");
    }
    // The type check comes before the capacity check.
    ExpectError<ArgumentException>([&] { module.Add(&TypeDescriptor::Of<NoDefault>(), -1); },
                                   "Should have default constructor.", "type");
    EXPECT_EQ(module.PoolCount(), 0);
    // The type-parameter forms accept a generic class.
    EXPECT_NE(module.GetOrAdd<Generic<int>>(), nullptr);
}

TEST(RefPoolModule, MarkedClassesGetThreadSafePools)
{
    // A dynamic_cast needs a concrete pool class, so each marked sample is tried in turn.
    auto isThreadSafe = [](const std::shared_ptr<IBaseRefPool>& pool)
    {
        return dynamic_cast<ThreadSafeRefPool<Marked>*>(pool.get()) != nullptr ||
               dynamic_cast<ThreadSafeRefPool<MarkedByBase>*>(pool.get()) != nullptr;
    };
    using Make = std::function<std::shared_ptr<IBaseRefPool>(RefPoolModule&, const TypeDescriptor&)>;
    // Four ways to get a pool: Add and GetOrAdd, each by type parameter and by descriptor. The
    // type-parameter forms need the class at compile time, so their lambdas choose it from the
    // descriptor.
    const std::vector<Make> forms = {
        [](RefPoolModule& m, const TypeDescriptor& t) -> std::shared_ptr<IBaseRefPool>
        {
            return t.Type() == typeid(Marked)         ? std::shared_ptr<IBaseRefPool>(m.Add<Marked>())
                   : t.Type() == typeid(MarkedByBase) ? std::shared_ptr<IBaseRefPool>(m.Add<MarkedByBase>())
                                                      : std::shared_ptr<IBaseRefPool>(m.Add<Item>());
        },
        [](RefPoolModule& m, const TypeDescriptor& t) { return m.Add(&t); },
        [](RefPoolModule& m, const TypeDescriptor& t) -> std::shared_ptr<IBaseRefPool>
        {
            return t.Type() == typeid(Marked) ? std::shared_ptr<IBaseRefPool>(m.GetOrAdd<Marked>())
                   : t.Type() == typeid(MarkedByBase)
                       ? std::shared_ptr<IBaseRefPool>(m.GetOrAdd<MarkedByBase>())
                       : std::shared_ptr<IBaseRefPool>(m.GetOrAdd<Item>());
        },
        [](RefPoolModule& m, const TypeDescriptor& t) { return m.GetOrAdd(&t); },
    };
    for (size_t f = 0; f < forms.size(); ++f)
    {
        // A fresh module for each form, because Add refuses a class that already has a pool.
        RefPoolModule module;
        module.Init();
        EXPECT_TRUE(isThreadSafe(forms[f](module, TypeDescriptor::Of<Marked>()))) << f;
        EXPECT_TRUE(isThreadSafe(forms[f](module, TypeDescriptor::Of<MarkedByBase>()))) << f;
        auto plain = forms[f](module, TypeDescriptor::Of<Item>());
        EXPECT_EQ(dynamic_cast<ThreadSafeRefPool<Item>*>(plain.get()), nullptr) << f;
        // This cast would also succeed for a thread-safe pool, which derives from RefPool, so the
        // check before it is needed as well.
        EXPECT_NE(dynamic_cast<RefPool<Item>*>(plain.get()), nullptr) << f;
    }
}

TEST(TypeDescriptor, FactsAndLookupByRunTimeType)
{
    const TypeDescriptor& item = TypeDescriptor::Of<Item>();
    // One descriptor exists per class, so descriptors can be compared by address.
    EXPECT_EQ(&TypeDescriptor::Of<Item>(), &item);
    EXPECT_EQ(TypeDescriptor::Find(typeid(Item)), &item);
    EXPECT_EQ(item.FullName(), "VEX.Kestrel.Core.PoolSamples.Item");
    EXPECT_TRUE(item.IsClass() && item.HasDefaultConstructor());
    EXPECT_FALSE(item.IsAbstract() || item.IsGeneric() || item.RequiresThreadSafeRefPool());
    EXPECT_TRUE(TypeDescriptor::Of<MarkedByBase>().RequiresThreadSafeRefPool());
    // Never passed to Of, so Find has nothing to return for it.
    struct NeverDescribed
    {
    };
    EXPECT_EQ(TypeDescriptor::Find(typeid(NeverDescribed)), nullptr);
    EXPECT_EQ(TypeDescriptor::Of<NoDefault>().MakeRefPool(1), nullptr);
}
