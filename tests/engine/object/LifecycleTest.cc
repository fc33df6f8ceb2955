// Lifecycle hooks: their order, activity and enabled changes, and failures inside hooks.
#include <gtest/gtest.h>

#include <stdexcept>

#include "kestrel/engine/object/GameObject.h"
#include "support/EngineTest.h"
#include "support/Recorder.h"

namespace EngineTesting
{
namespace
{

using Engine::GameObject;
using Engine::Object;
using ::testing::ElementsAre;

// Drives objects carrying a Recorder through player ticks and compares the hooks they report,
// written as "<object>.<hook>", with the exact expected order. A trace receives entries while a
// scope or the static pointer directs recorders to it, and clearing it between phases separates
// what one call caused from what the next tick caused. A tick of 0.02 includes one FixedUpdate and
// a tick of 0 includes none, which keeps some expected lists short. Failures are injected through
// callbacks on the recorder and read back from the captured log.
class LifecycleTest : public EngineTest
{
};

TEST_F(LifecycleTest, HooksRunInTheEngineOrderFromCreationToDestruction)
{
    Trace trace;
    // Declared after the trace and so destroyed before it, which means recording ends while the
    // trace still exists.
    TraceScope scope(trace);
    GameObject* go = GameObject::Create("go");
    go->AddComponent<Recorder>();
    // Awake and OnEnable have already run inside AddComponent, before any tick; Start waits for
    // the next frame.
    EXPECT_THAT(trace, ElementsAre("go.Awake", "go.OnEnable"));
    trace.clear();

    player().Tick(0.02f);
    EXPECT_THAT(trace, ElementsAre("go.Start", "go.FixedUpdate", "go.Update", "go.LateUpdate"));
    trace.clear();

    // Destroy merely marks the object. It still gets every update of the next tick, and OnDisable
    // and OnDestroy follow after LateUpdate.
    Object::Destroy(go);
    EXPECT_TRUE(trace.empty());
    player().Tick(0.02f);
    EXPECT_THAT(trace,
                ElementsAre("go.FixedUpdate", "go.Update", "go.LateUpdate", "go.OnDisable", "go.OnDestroy"));
}

TEST_F(LifecycleTest, AwakeWaitsForAnActiveObjectAndOnEnableForAnEnabledComponent)
{
    Trace trace;
    TraceScope scope(trace);
    GameObject* go = GameObject::Create("go");
    go->SetActive(false);
    Recorder* recorder = go->AddComponent<Recorder>();
    recorder->SetEnabled(false);
    player().Tick(0.02f);
    EXPECT_TRUE(trace.empty());

    // Activation wakes the component at once, but as it is disabled it gets neither OnEnable nor
    // Start, not even in the following tick.
    go->SetActive(true);
    EXPECT_THAT(trace, ElementsAre("go.Awake"));
    player().Tick(0.02f);
    EXPECT_THAT(trace, ElementsAre("go.Awake"));

    // Enabling does not repeat Awake: OnEnable comes next, and the Start held back until now runs
    // ahead of the first updates.
    recorder->SetEnabled(true);
    player().Tick(0.02f);
    EXPECT_THAT(trace, ElementsAre("go.Awake", "go.OnEnable", "go.Start", "go.FixedUpdate", "go.Update",
                                   "go.LateUpdate"));
}

TEST_F(LifecycleTest, DeactivatingAParentDisablesTheChildrenAndStartRunsOnce)
{
    Trace trace;
    TraceScope scope(trace);
    GameObject* parent = GameObject::Create("parent");
    GameObject* child = GameObject::Create("child");
    child->transform()->SetParent(parent->transform());
    child->AddComponent<Recorder>();
    player().Tick(0.02f);
    trace.clear();

    // The child's own active setting is untouched; the inactive parent alone disables it and keeps
    // the tick from updating it.
    parent->SetActive(false);
    player().Tick(0.02f);
    EXPECT_THAT(trace, ElementsAre("child.OnDisable"));
    trace.clear();

    parent->SetActive(true);
    // OnEnable runs again on every reactivation, Start does not. The zero-length tick explains the
    // missing FixedUpdate.
    player().Tick(0.0f);
    EXPECT_THAT(trace, ElementsAre("child.OnEnable", "child.Update", "child.LateUpdate"));
    trace.clear();

    // Moving under an inactive parent deactivates too.
    GameObject* inactive = GameObject::Create("inactive");
    inactive->SetActive(false);
    child->transform()->SetParent(inactive->transform());
    EXPECT_THAT(trace, ElementsAre("child.OnDisable"));
}

TEST_F(LifecycleTest, AThrowingHookIsLoggedAndTheOtherComponentsGoOn)
{
    GameObject* go = GameObject::Create("Thrower");
    Recorder* thrower = go->AddComponent<Recorder>();
    Recorder* other = GameObject::Create("Other")->AddComponent<Recorder>();
    // The hook throws in each of the three frames. The component is not switched off for it, and
    // the other recorder keeps its full count, so a failure ends no more than the hook call it
    // came from.
    thrower->onHook = [](const std::string& hook)
    {
        if (hook == "Update")
        {
            throw std::runtime_error("update failed");
        }
    };
    Frames(3);
    EXPECT_EQ(thrower->updates, 3);
    EXPECT_EQ(other->updates, 3);
    const auto exceptions = Entries(Engine::LogType::Exception);
    ASSERT_EQ(exceptions.size(), 3u);
    EXPECT_EQ(exceptions[0].condition, "std::runtime_error: update failed");
    // The log entry names both the hook and the object, which is what leads from a logged failure
    // back to its component.
    EXPECT_NE(exceptions[0].stackTrace.find("Update() on 'Thrower'"), std::string::npos)
        << exceptions[0].stackTrace;
}

TEST_F(LifecycleTest, ThrowingAwakeAndOnDestroyDoNotStopTheEngine)
{
    // Awake runs inside AddComponent, before the caller has a pointer on which to set onHook, so
    // this callback is static. It is cleared right afterwards, or the next recorder to wake would
    // throw as well.
    Recorder::s_OnAwake = [](Recorder&) { throw std::logic_error("awake failed"); };
    GameObject* go = GameObject::Create("go");
    Recorder* recorder = go->AddComponent<Recorder>();
    Recorder::s_OnAwake = nullptr;
    recorder->onHook = [](const std::string& hook)
    {
        if (hook == "OnDestroy")
        {
            throw std::logic_error("destroy failed");
        }
    };
    player().Tick(0.02f);
    // A failed Awake does not cost the component its updates.
    EXPECT_EQ(recorder->updates, 1);
    Object::Destroy(go);
    player().Tick(0.02f);
    // The object is removed even though its OnDestroy threw. The two log entries are one from
    // Awake and one from OnDestroy.
    EXPECT_EQ(GameObject::LiveCount(), 0);
    EXPECT_EQ(Entries(Engine::LogType::Exception).size(), 2u);
}

TEST_F(LifecycleTest, AComponentAddedDuringUpdateStartsInTheNextFrame)
{
    Trace trace;
    TraceScope scope(trace);
    GameObject* spawner = GameObject::Create("spawner");
    Recorder* recorder = spawner->AddComponent<Recorder>();
    // Gets the spawner's own Start out of the way, so the traces below hold just its updates.
    player().Tick(0.0f);
    recorder->onHook = [&](const std::string& hook)
    {
        if (hook == "Update")
        {
            recorder->onHook = nullptr;
            GameObject::Create("spawned")->AddComponent<Recorder>();
        }
    };
    trace.clear();
    player().Tick(0.0f);
    // The new component wakes in the middle of the spawner's Update but gets no Update or
    // LateUpdate in that frame, not even the LateUpdate still to come. Its Start opens the next
    // frame, ahead of every Update.
    EXPECT_THAT(trace,
                ElementsAre("spawner.Update", "spawned.Awake", "spawned.OnEnable", "spawner.LateUpdate"));
    trace.clear();
    player().Tick(0.0f);
    EXPECT_THAT(trace, ElementsAre("spawned.Start", "spawner.Update", "spawned.Update", "spawner.LateUpdate",
                                   "spawned.LateUpdate"));
}

TEST_F(LifecycleTest, ApplicationEventsReachAwakeBehavioursOfActiveObjects)
{
    Trace trace;
    TraceScope scope(trace);
    GameObject::Create("on")->AddComponent<Recorder>();
    GameObject* off = GameObject::Create("off");
    // Deactivated before the component is added, so its Awake never runs and no application event
    // may reach it.
    off->SetActive(false);
    off->AddComponent<Recorder>();
    trace.clear();

    player().SendApplicationFocus(false);
    player().SendApplicationPause(true);
    player().SendApplicationQuit();
    EXPECT_THAT(trace, ElementsAre("on.Focus(false)", "on.Pause(true)", "on.Quit"));
}

TEST_F(LifecycleTest, TeardownOfThePlayerDestroysEverything)
{
    Trace trace;
    {
        TraceScope scope(trace);
        GameObject::Create("go")->AddComponent<Recorder>();
        // This mark does not save an object from the end of the player. It carries no recorder, so
        // the trace cannot show its destruction; the live count of 0 does.
        Engine::Object::DontDestroyOnLoad(GameObject::Create("kept"));
        trace.clear();
    }
    // Recording is switched on by hand around the restart and must be off again before the local
    // trace goes away.
    Recorder::s_Trace = &trace;
    RestartPlayer();
    Recorder::s_Trace = nullptr;
    EXPECT_THAT(trace, ElementsAre("go.OnDisable", "go.OnDestroy"));
    EXPECT_EQ(GameObject::LiveCount(), 0);
}

}  // namespace
}  // namespace EngineTesting
