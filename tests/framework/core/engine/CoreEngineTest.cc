// The engine-side framework core: ComponentEx, the clock reader and the event manager on a player.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <thread>

#include "kestrel/engine/device/Application.h"
#include "kestrel/engine/object/Debug.h"
#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/object/Player.h"
#include "kestrel/engine/object/SceneManager.h"
#include "kestrel/engine/object/SceneTypeRegistrar.h"
#include "kestrel/engine/object/Time.h"
#include "kestrel/framework/core/EventIdToTypeMap.h"
#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/ThreadId.h"
#include "kestrel/framework/core/engine/CoreEngineTypes.h"
#include "kestrel/framework/core/engine/EventManager.h"
#include "kestrel/framework/core/engine/Utility.Time.h"
#include "support/EngineTest.h"
#include "support/ErrorOf.h"

namespace
{

using ::Engine::GameObject;
using VEX::Kestrel::Core::BaseEventArgs;
using VEX::Kestrel::Core::EventIdToTypeMap;
using VEX::Kestrel::Core::IEventArgsReleaser;
using VEX::Kestrel::Core::OnHearEvent;
using VEX::Kestrel::Engine::ComponentEx;
using VEX::Kestrel::Engine::EventManager;

// Runs the component base class, the clock reader and the event manager inside a test player,
// where Tick advances one frame. SetUp registers the framework's component types before each test
// and clears the record that Probe objects share. The event tests send PingEventArgs from the main
// thread or another one, then compare how often a listener ran and how often arguments were
// released. Errors raised during a frame are caught by the player and read back through
// Exceptions.
class PingEventArgs : public BaseEventArgs
{
public:
    static int TheEventId()
    {
        static const int s_Id = EventIdToTypeMap::Generate<PingEventArgs>();
        return s_Id;
    }
    int EventId() const override { return TheEventId(); }
};

// Records what CacheTransform reads at each point of its life.
class Probe : public ComponentEx
{
public:
    // Static because the test reads it after the probe itself has been destroyed.
    static inline std::vector<std::string> s_Seen;

protected:
    void Awake() override
    {
        // Read before the base call, to show that the base Awake is what sets the cached
        // transform. An override that skips the base call would leave it unset.
        s_Seen.push_back(std::string("before base Awake: ") + (CacheTransform() ? "set" : "none"));
        ComponentEx::Awake();
        s_Seen.push_back(CacheTransform() == transform() ? "awake: own transform" : "awake: wrong");
    }
    void OnDestroy() override
    {
        // The cached transform is still usable here; the base OnDestroy clears it, so cleanup that
        // needs it must come before that call.
        s_Seen.push_back(CacheTransform() == transform() ? "destroy: own transform" : "destroy: wrong");
        ComponentEx::OnDestroy();
        s_Seen.push_back(std::string("after base OnDestroy: ") + (CacheTransform() ? "set" : "none"));
    }
};

class CountingReleaser : public IEventArgsReleaser
{
public:
    int released = 0;
    // Takes ownership and keeps only the count, so the arguments are destroyed when the call
    // returns.
    void Release(std::unique_ptr<BaseEventArgs>) override { ++released; }
};

// The engine fixture (player, log record); exceptions are what the player loop caught.
class CoreEngineTest : public EngineTesting::EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        ::Engine::SceneTypeRegistrar scene;
        VEX::Kestrel::Engine::RegisterCoreEngineTypes(scene);
        Probe::s_Seen.clear();
    }

    std::vector<std::string> Exceptions() { return Messages(::Engine::LogType::Exception); }
};

TEST_F(CoreEngineTest, CacheTransformIsSetFromCreationUntilDestruction)
{
    GameObject* go = GameObject::Create("probe");
    // Deactivated before the component is added, so Awake is held back until SetActive(true) and
    // the unset state can be observed.
    go->SetActive(false);
    Probe* probe = go->AddComponent<Probe>();
    EXPECT_EQ(probe->CacheTransform(), nullptr);  // not created yet: its object is inactive
    go->SetActive(true);
    EXPECT_EQ(probe->CacheTransform(), go->transform());
    ::Engine::Object::DestroyImmediate(go);
    EXPECT_THAT(Probe::s_Seen,
                ::testing::ElementsAre("before base Awake: none", "awake: own transform",
                                       "destroy: own transform", "after base OnDestroy: none"));
}

TEST_F(CoreEngineTest, GetTimeStructReadsTheEngineClock)
{
    ::Engine::Time::SetTimeScale(0.5f);
    // At a scale of 0.5 the last frame of 0.2 gives a scaled delta of 0.1. The totals over both
    // frames are 0.3 unscaled and 0.15 scaled.
    player().Tick(0.1f);
    player().Tick(0.2f);
    const auto time = VEX::Kestrel::Engine::Utility::Time::GetTimeStruct();
    EXPECT_FLOAT_EQ(time.DeltaTime, 0.1f);
    EXPECT_FLOAT_EQ(time.UnscaledDeltaTime, 0.2f);
    EXPECT_FLOAT_EQ(time.Time, 0.15f);
    EXPECT_FLOAT_EQ(time.UnscaledTime, 0.3f);
}

TEST_F(CoreEngineTest, TheManagerMakesItsModuleForTheCreatingThreadAndTicksIt)
{
    // The object is active, so the module already exists when AddComponent returns, before Init is
    // called.
    EventManager* manager = GameObject::Create("EventManager")->AddComponent<EventManager>();
    ASSERT_NE(manager->Module(), nullptr);
    EXPECT_EQ(manager->CacheTransform(), manager->transform());

    // Ticked before Init: the module's error is logged and the frame goes on.
    player().Tick(0.02f);
    // Stops the test unless exactly one message was logged, because the next line indexes the
    // first.
    ASSERT_EQ(Exceptions().size(), 1u);
    EXPECT_THAT(Exceptions()[0], ::testing::HasSubstr("Not initialized."));

    auto releaser = std::make_shared<CountingReleaser>();
    manager->SetEventArgsReleaser(releaser);
    EXPECT_EQ(manager->EventArgsReleaser(), releaser);
    manager->Init();

    int heard = 0;
    struct Listener
    {
        int* heard;
        void OnHear(const std::any&, BaseEventArgs&) { ++*heard; }
    } listener{&heard};
    // Kept in a variable because removal further down needs a listener equal to the one that was
    // added.
    const OnHearEvent onHear(&listener, &Listener::OnHear);
    manager->AddEventListener(PingEventArgs::TheEventId(), onHear);

    // Sending from another thread is allowed because it only queues the event. Joining first means
    // that the 0 checked next shows a waiting event, not a thread that has yet to run.
    std::thread sender([&] { manager->SendEvent({}, std::make_unique<PingEventArgs>()); });
    sender.join();
    EXPECT_EQ(heard, 0);
    // The frame delivers the queued event on the main thread and then releases its arguments, so
    // both counts become 1.
    player().Tick(0.02f);
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(releaser->released, 1);

    manager->SendEventNow({}, std::make_unique<PingEventArgs>());
    EXPECT_EQ(heard, 2);
    manager->RemoveEventListener(PingEventArgs::TheEventId(), onHear);
    // With no listener left, heard stays at 2, yet the arguments are still released, which brings
    // that count to 3.
    manager->SendEventNow({}, std::make_unique<PingEventArgs>());
    EXPECT_EQ(heard, 2);
    EXPECT_EQ(releaser->released, 3);
    // Still the single error from the frame before Init; nothing after it raised another.
    EXPECT_EQ(Exceptions().size(), 1u);
}

TEST_F(CoreEngineTest, OperationsFromAnotherThreadFailWithTheModulesMessage)
{
    EventManager* manager = GameObject::Create("EventManager")->AddComponent<EventManager>();
    manager->Init();
    // Read on the thread that created the manager, which is the one the module treats as the main
    // thread.
    const int mainId = VEX::Kestrel::Core::CurrentThreadId();
    std::string message;
    int otherId = 0;
    std::thread other(
        [&]
        {
            otherId = VEX::Kestrel::Core::CurrentThreadId();
            // The error is turned into text inside the worker, because an exception leaving a
            // std::thread function would end the process. The strings are read only after join.
            message = KestrelTest::ErrorOf<VEX::Kestrel::Core::InvalidOperationException>(
                [&] { manager->SendEventNow({}, std::make_unique<PingEventArgs>()); });
        });
    other.join();
    EXPECT_EQ(message, "Current thread " + std::to_string(otherId) + " is not the main thread " +
                           std::to_string(mainId) + ".");
}

TEST_F(CoreEngineTest, DestructionDropsTheModule)
{
    GameObject* go = GameObject::Create("EventManager");
    EventManager* manager = go->AddComponent<EventManager>();
    manager->Init();
    auto releaser = std::make_shared<CountingReleaser>();
    manager->SetEventArgsReleaser(releaser);
    // A weak reference watches the releaser without keeping it alive. Once the test's own pointer
    // is reset, only the module's reference is left.
    std::weak_ptr<CountingReleaser> watch = releaser;
    releaser.reset();
    ::Engine::Object::Destroy(go);
    // One frame is run so that the requested destruction is carried out before the checks.
    player().Tick(0.02f);
    // The module held the last reference to its releaser.
    EXPECT_TRUE(watch.expired());
    // Nothing was logged either, so tearing down an initialised manager raises no error in that
    // frame.
    EXPECT_TRUE(Exceptions().empty());
}

TEST_F(CoreEngineTest, TheManagerCanBePlacedByAScene)
{
    ::Engine::SceneManager::LoadSceneFromText(R"({"objects": [{"name": "Boot", "children": [
        {"name": "Event", "components": [{"type": "VEX.Kestrel.Engine.EventManager"}]}]}]})",
                                              "managers.json");
    // The path follows the nesting in the scene text: the object "Event" under its parent "Boot".
    GameObject* go = GameObject::Find("Boot/Event");
    ASSERT_NE(go, nullptr);
    auto* manager = go->GetComponent<EventManager>();
    ASSERT_NE(manager, nullptr);
    // The test never adds the component itself, so this shows that loading the scene alone also
    // creates the module.
    EXPECT_NE(manager->Module(), nullptr);
}

}  // namespace
