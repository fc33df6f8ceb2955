// Scene singletons: creation under "Boot", adoption of a placed instance, survival of scene
// loads, DestroySelf and a fresh instance; the plain Singleton's Release.
#include <gtest/gtest.h>

#include <memory>

#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/object/SceneManager.h"
#include "kestrel/engine/object/Transform.h"
#include "kestrel/shell/ComponentSingleton.h"
#include "kestrel/shell/Singleton.h"
#include "support/ShellTest.h"

namespace ShellTest
{

// Checks when a scene singleton is created, found again and destroyed, by counting Init and
// Dispose calls and by looking at the object tree. SingletonA and PlainSingleton keep their counts
// in static members, which outlive a test, so the fixture zeroes those of the scene singletons
// before each test, while the plain singleton's test, which has no fixture, does it itself. The
// tests then call Instance() at different moments (nothing there yet, an instance placed by hand,
// after a scene load, after DestroySelf) and compare pointers, counts and parents.
struct Counts
{
    int inits = 0;
    int disposes = 0;
};

class SingletonA : public ComponentSingleton<SingletonA>
{
public:
    static inline Counts counts;
    void Init() override { ++counts.inits; }
    void Dispose() override { ++counts.disposes; }
};

class SingletonB : public ComponentSingleton<SingletonB>
{
};

// Replaces the creation hook: it neither registers itself nor runs Init.
class OwnAwake : public ComponentSingleton<OwnAwake>
{
public:
    static inline int inits = 0;
    void Init() override { ++inits; }

protected:
    void Awake() override {}
};

class PlainSingleton : public Singleton<PlainSingleton>
{
public:
    static inline Counts counts;
    void Init() override { ++counts.inits; }
    void Dispose() override { ++counts.disposes; }
};

}  // namespace ShellTest

namespace
{

using Engine::GameObject;
using ShellTest::SingletonA;

class ComponentSingletonTest : public ShellTest::ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        SingletonA::counts = {};
        ShellTest::OwnAwake::inits = 0;
    }

    static void LoadEmptyScene()
    {
        Engine::SceneManager::LoadSceneFromText(R"({"name": "Next", "objects": []})", "next");
    }
};

TEST_F(ComponentSingletonTest, FirstAccessMakesBootWithOneChildNamedAfterTheClass)
{
    // Without this check a "Boot" left from elsewhere could pass for the one that Instance()
    // makes.
    ASSERT_EQ(GameObject::Find("Boot"), nullptr);
    SingletonA* instance = SingletonA::Instance();
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(SingletonA::counts.inits, 1);

    GameObject* boot = GameObject::Find("Boot");
    ASSERT_NE(boot, nullptr);
    EXPECT_EQ(boot->transform()->parent(), nullptr);
    // An ASSERT, since GetChild(0) below needs the child to exist.
    ASSERT_EQ(boot->transform()->childCount(), 1);
    EXPECT_EQ(boot->transform()->GetChild(0)->gameObject(), instance->gameObject());
    EXPECT_EQ(instance->gameObject()->name(), "SingletonA");
    EXPECT_EQ(SingletonA::Instance(), instance);

    // The new scene holds no objects, so the same pointer and an Init count still at 1 mean the
    // instance was carried over, not made again.
    LoadEmptyScene();
    Frames(1);
    EXPECT_EQ(SingletonA::Instance(), instance);
    EXPECT_EQ(GameObject::Find("Boot/SingletonA"), instance->gameObject());
    EXPECT_EQ(SingletonA::counts.inits, 1);
}

TEST_F(ComponentSingletonTest, AnInstanceInTheSceneIsAdoptedWhereItStands)
{
    GameObject* parent = GameObject::Create("Holder");
    GameObject* placed = GameObject::Create("Placed");
    placed->transform()->SetParent(parent->transform());
    SingletonA* own = placed->AddComponent<SingletonA>();
    // Init has already run inside AddComponent, before the first call of Instance().
    EXPECT_EQ(SingletonA::counts.inits, 1);

    EXPECT_EQ(SingletonA::Instance(), own);
    EXPECT_EQ(GameObject::Find("Boot"), nullptr);
    EXPECT_EQ(own->transform()->parent(), parent->transform());
}

TEST_F(ComponentSingletonTest, AClassWithItsOwnCreationHookIsFoundBySearch)
{
    GameObject* placed = GameObject::Create("Placed");
    auto* own = placed->AddComponent<ShellTest::OwnAwake>();
    // The empty Awake left nothing registered, so Instance() has to search for the component; the
    // count of 0 below shows that adopting it this way does not run Init either.
    EXPECT_EQ(ShellTest::OwnAwake::Instance(), own);
    EXPECT_EQ(ShellTest::OwnAwake::inits, 0);
    EXPECT_EQ(GameObject::Find("Boot"), nullptr);
}

TEST_F(ComponentSingletonTest, TwoClassesShareOneBoot)
{
    SingletonA* a = SingletonA::Instance();
    ShellTest::SingletonB* b = ShellTest::SingletonB::Instance();
    GameObject* boot = GameObject::Find("Boot");
    ASSERT_NE(boot, nullptr);
    EXPECT_EQ(a->transform()->parent(), boot->transform());
    EXPECT_EQ(b->transform()->parent(), boot->transform());
    EXPECT_EQ(boot->transform()->childCount(), 2);
}

TEST_F(ComponentSingletonTest, ASecondComponentRunsInitButInstanceKeepsTheFirst)
{
    SingletonA* first = SingletonA::Instance();
    GameObject* other = GameObject::Create("Other");
    other->AddComponent<SingletonA>();
    // One Init from Instance() and one from AddComponent: a duplicate is initialised like the
    // first, but does not replace it.
    EXPECT_EQ(SingletonA::counts.inits, 2);
    EXPECT_EQ(SingletonA::Instance(), first);

    LoadEmptyScene();
    Frames(1);
    // "Other" was created outside "Boot", yet it too outlives the scene load.
    EXPECT_NE(GameObject::Find("Other"), nullptr);
}

TEST_F(ComponentSingletonTest, DestroySelfDisposesAndTheNextAccessMakesAFreshInstance)
{
    SingletonA* first = SingletonA::Instance();
    // The Ref tests false once its object is destroyed; the raw pointer first could not tell, and
    // must not be used after that.
    Engine::Ref<GameObject> firstObject(first->gameObject());
    first->DestroySelf();
    // Dispose has run before DestroySelf returns; that the object is gone is checked only after a
    // frame.
    EXPECT_EQ(SingletonA::counts.disposes, 1);
    Frames(1);
    EXPECT_FALSE(firstObject);

    SingletonA* second = SingletonA::Instance();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(SingletonA::counts.inits, 2);
    EXPECT_EQ(SingletonA::counts.disposes, 1);
    EXPECT_EQ(GameObject::Find("Boot/SingletonA"), second->gameObject());
}

TEST(PlainSingletonTest, ReleaseForgetsWithoutDisposing)
{
    using ShellTest::PlainSingleton;
    PlainSingleton::counts = {};
    std::shared_ptr<PlainSingleton> first = PlainSingleton::instance();
    EXPECT_EQ(PlainSingleton::GetInstance(), first);
    EXPECT_EQ(PlainSingleton::counts.inits, 1);

    PlainSingleton::Release();
    std::shared_ptr<PlainSingleton> second = PlainSingleton::instance();
    // Holding first keeps the old object alive, so the new one cannot reuse its address and the
    // comparison means something.
    EXPECT_NE(second, first);
    EXPECT_EQ(PlainSingleton::counts.inits, 2);
    EXPECT_EQ(PlainSingleton::counts.disposes, 0);
    // Drops the second instance too, so that it does not stay behind for later tests.
    PlainSingleton::Release();
}

}  // namespace
