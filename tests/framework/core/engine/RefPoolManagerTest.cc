// RefPoolManager on a player: the scene's default capacity, the tick, Init and ShutDown, forwarding.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/object/SceneTypeRegistrar.h"
#include "kestrel/engine/object/TypeRegistry.h"
#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/engine/CoreEngineTypes.h"
#include "kestrel/framework/core/engine/RefPoolManager.h"
#include "support/EngineTest.h"

namespace
{

using ::Engine::GameObject;
using VEX::Kestrel::Core::InvalidOperationException;
using VEX::Kestrel::Core::RequireThreadSafeRefPoolAttribute;
using VEX::Kestrel::Core::ThreadSafeRefPool;
using VEX::Kestrel::Core::TypeDescriptor;
using VEX::Kestrel::Engine::RefPoolManager;

// Takes a manager through its states: created with a capacity, refused before Init, in use, and
// shut down. The first test follows the scene field m_DefaultCapacity into the module. The second
// keeps a single manager throughout, so each step depends on the ones before it, including the
// number of logged exceptions and pools. Task and SharedTask are the pooled types, and their
// different bases lead to different kinds of pool.
struct Task
{
    int id = 0;
};
// The base class alone is what asks for a ThreadSafeRefPool; the code that adds the pool does not
// mention it.
struct SharedTask : RequireThreadSafeRefPoolAttribute
{
};

// The engine tests' fixture (a fresh player and a record of the log), with the managers registered.
class RefPoolManagerTest : public EngineTesting::EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        ::Engine::SceneTypeRegistrar scene;
        VEX::Kestrel::Engine::RegisterCoreEngineTypes(scene);
    }
};

}  // namespace

TEST_F(RefPoolManagerTest, SceneCapacityReachesTheModule)
{
    GameObject* go = GameObject::Create("RefPoolManager");
    // The object stays inactive while the field is written, so 4 is already in place when
    // activation starts the component.
    go->SetActive(false);
    ::Engine::Component* component =
        ::Engine::TypeRegistry::Get("VEX.Kestrel.Engine.RefPoolManager").AddTo(*go);
    ::Engine::TypeRegistry::SetField(*component, "m_DefaultCapacity", 4);
    go->SetActive(true);
    auto* manager = dynamic_cast<RefPoolManager*>(component);
    ASSERT_NE(manager, nullptr);
    ASSERT_NE(manager->Module(), nullptr);
    EXPECT_EQ(manager->DefaultCapacity(), 4);
    EXPECT_EQ(manager->Module()->DefaultCapacity(), 4);
    EXPECT_EQ(manager->CacheTransform(), manager->transform());
}

TEST_F(RefPoolManagerTest, InitShutDownAndForwarding)
{
    auto* manager = GameObject::Create("RefPoolManager")->AddComponent<RefPoolManager>();
    // No scene field was written here, so the capacity is the default of 1, which the pool made
    // below also gets.
    EXPECT_EQ(manager->DefaultCapacity(), 1);
    EXPECT_FALSE(manager->ReadyToUse());
    EXPECT_THROW(manager->GetOrAdd<Task>(), InvalidOperationException);

    // Ticked before Init: the module's state error is logged and the frame goes on.
    player().Tick(0.02f);
    auto exceptions = Entries(::Engine::LogType::Exception);
    // An assertion, because the next line reads the first element.
    ASSERT_EQ(exceptions.size(), 1u);
    EXPECT_THAT(exceptions[0].condition, ::testing::HasSubstr("Not initialized."));

    manager->Init();
    EXPECT_TRUE(manager->ReadyToUse());
    player().Tick(0.02f);
    // The log record is not cleared between ticks, so a count still at 1 means the tick after Init
    // added no error.
    EXPECT_EQ(Entries(::Engine::LogType::Exception).size(), 1u);

    auto tasks = manager->GetOrAdd<Task>();
    EXPECT_EQ(tasks->Capacity(), 1);
    // Looking up by type descriptor finds the pool made through the template, so both forms share
    // one set of pools.
    EXPECT_EQ(manager->GetOrAdd(&TypeDescriptor::Of<Task>()), tasks);
    EXPECT_TRUE(manager->Contains<Task>());
    EXPECT_TRUE(manager->Contains(&TypeDescriptor::Of<Task>()));
    auto shared = manager->Add<SharedTask>(3);
    EXPECT_NE(dynamic_cast<ThreadSafeRefPool<SharedTask>*>(shared.get()), nullptr);
    // One pool for Task and one for SharedTask; the repeated GetOrAdd for Task made no further
    // pool.
    EXPECT_EQ(manager->PoolCount(), 2);
    // Puts one object into the pool, so that ClearAll has something to remove.
    tasks->Release(std::make_unique<Task>());
    manager->ClearAll();
    EXPECT_EQ(tasks->Count(), 0);

    manager->ShutDown();
    EXPECT_FALSE(manager->ReadyToUse());
    EXPECT_EQ(manager->Module(), nullptr);
    // The module is gone by now, yet forwarding still reports a state error instead of following a
    // null pointer.
    EXPECT_THROW(manager->PoolCount(), InvalidOperationException);
    // A pool someone still holds outlives the module.
    tasks->Release(std::make_unique<Task>());
    EXPECT_EQ(tasks->Count(), 1);
}
