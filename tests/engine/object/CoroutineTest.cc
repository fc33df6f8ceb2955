// Coroutines: the waits, nesting, failures and stopping.
#include <gtest/gtest.h>

#include <stdexcept>

#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/object/ScriptBehaviour.h"
#include "kestrel/engine/object/Time.h"
#include "support/EngineTest.h"

namespace EngineTesting
{
namespace
{

using Engine::Coroutine;
using Engine::GameObject;
using Engine::NextFrame;
using Engine::WaitForSeconds;
using Engine::WaitUntil;

// Writes "<step>@<frame>" for each step of its coroutines.
class Stepper : public Engine::ScriptBehaviour
{
public:
    std::vector<std::string> steps;
    // The condition Until waits for; a test sets it from outside between frames.
    bool flag = false;
    // Counts destroyed frames of Forever. It is static so that it can still be read once the
    // stepper itself has been destroyed.
    static inline int s_Destroyed = 0;

    void Mark(const std::string& step)
    {
        steps.push_back(step + "@" + std::to_string(Engine::Time::frameCount()));
    }

    Coroutine Frames()
    {
        Mark("a");
        co_await NextFrame{};
        Mark("b");
        co_await NextFrame{};
        Mark("c");
    }

    Coroutine Seconds(float seconds)
    {
        Mark("wait");
        co_await WaitForSeconds{seconds};
        Mark("done");
    }

    // The first wait starts in Update, the second at the end of a frame. Clearing late between
    // them means the second mark can say "after" only if another LateUpdate has run, which proves
    // that the second wait lasted into the next frame.
    Coroutine EndOfFrame()
    {
        Mark("update");
        co_await Engine::WaitForEndOfFrame{};
        Mark(late ? "end-after-late" : "end-before-late");
        late = false;
        co_await Engine::WaitForEndOfFrame{};
        Mark(late ? "end-after-late" : "end-before-late");
    }

    void Update() override
    {
        // Starting from inside Update puts the wait ahead of this frame's LateUpdate, which a
        // start from the test body could not do. The flag is cleared so that later updates start
        // no more.
        if (startAtEndOfFrame)
        {
            startAtEndOfFrame = false;
            StartCoroutine(EndOfFrame());
        }
    }
    void LateUpdate() override { late = true; }

    bool startAtEndOfFrame = false;
    bool late = false;

    Coroutine Until()
    {
        // The condition reads the member through this at each check, so the stepper has to outlive
        // the wait.
        co_await WaitUntil{[this] { return flag; }};
        Mark("flag");
    }

    // The name is taken by value so that it lives in the coroutine frame and is still there after
    // the wait, whatever happens to the caller's string.
    Coroutine Child(std::string name)
    {
        Mark(name + "-in");
        co_await NextFrame{};
        Mark(name + "-out");
    }

    Coroutine Parent()
    {
        Mark("parent-in");
        co_await Child("one");
        Mark("between");
        co_await Child("two");
        Mark("parent-out");
    }

    // Throws after a wait, so the failure comes out of a resumed step and not out of the
    // StartCoroutine call.
    Coroutine Thrower()
    {
        co_await NextFrame{};
        throw std::runtime_error("step failed");
    }

    Coroutine Catcher()
    {
        try
        {
            co_await Thrower();
        }
        catch (const std::exception& e)
        {
            Mark(std::string("caught ") + e.what());
        }
    }

    // Has no end of its own: its guard is destroyed only when the suspended frame is torn down
    // from outside.
    Coroutine Forever()
    {
        // A guard whose destructor shows the frame was destroyed.
        struct Guard
        {
            ~Guard() { ++s_Destroyed; }
        } guard;
        while (true)
        {
            Mark("tick");
            co_await NextFrame{};
        }
    }
};

class CoroutineTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        go = GameObject::Create("go");
        stepper = go->AddComponent<Stepper>();
        // The count is shared by the tests of the process, so it starts again from 0 for each one.
        Stepper::s_Destroyed = 0;
        player().Tick(0.02f);  // frame 1
    }

    GameObject* go = nullptr;
    Stepper* stepper = nullptr;
};

TEST_F(CoroutineTest, NextFrameResumesOncePerFrameAfterUpdate)
{
    // The body runs up to its first wait inside StartCoroutine, which is why "a" carries the
    // current frame 1 and not 2.
    stepper->StartCoroutine(stepper->Frames());
    Frames(3);
    EXPECT_THAT(stepper->steps, ::testing::ElementsAre("a@1", "b@2", "c@3"));
}

TEST_F(CoroutineTest, WaitForSecondsUsesTheScaledClock)
{
    // The wait begins at time 0.02 and is due at 0.12. Frame 5 stands at 0.1, too early, and frame
    // 6 reaches it.
    stepper->StartCoroutine(stepper->Seconds(0.1f));
    Frames(4, 0.02f);  // frames 2-5: time 0.1 at frame 5
    EXPECT_THAT(stepper->steps, ::testing::ElementsAre("wait@1"));
    Frames(1, 0.02f);
    EXPECT_THAT(stepper->steps, ::testing::ElementsAre("wait@1", "done@6"));

    stepper->steps.clear();
    // At half speed a tick of 0.02 adds 0.01 to the scaled clock, so 0.1 seconds take ten frames:
    // started in frame 6, done in frame 16. After nine frames there is still just the one "wait"
    // step.
    Engine::Time::SetTimeScale(0.5f);
    stepper->StartCoroutine(stepper->Seconds(0.1f));
    Frames(9, 0.02f);
    EXPECT_EQ(stepper->steps.size(), 1u);
    Frames(1, 0.02f);
    EXPECT_THAT(stepper->steps, ::testing::ElementsAre("wait@6", "done@16"));
}

TEST_F(CoroutineTest, WaitForZeroSecondsStillWaitsAFrame)
{
    // The time is already up when the wait starts, but the coroutine must not run on within the
    // same call.
    stepper->StartCoroutine(stepper->Seconds(0));
    EXPECT_THAT(stepper->steps, ::testing::ElementsAre("wait@1"));
    Frames(1);
    EXPECT_THAT(stepper->steps, ::testing::ElementsAre("wait@1", "done@2"));
}

TEST_F(CoroutineTest, WaitUntilChecksEachFrame)
{
    // Three checks in frames 2 to 4 find the flag false; once set, it is seen by the check in
    // frame 5.
    stepper->StartCoroutine(stepper->Until());
    Frames(3);
    EXPECT_TRUE(stepper->steps.empty());
    stepper->flag = true;
    Frames(1);
    EXPECT_THAT(stepper->steps, ::testing::ElementsAre("flag@5"));
}

TEST_F(CoroutineTest, TheEndOfFrameWaitEndsInItsOwnFrameAfterTheLateUpdates)
{
    stepper->startAtEndOfFrame = true;
    const int frame = Engine::Time::frameCount() + 1;
    const std::string now = std::to_string(frame);
    const std::string next = std::to_string(frame + 1);
    Frames(1);
    EXPECT_THAT(stepper->steps, ::testing::ElementsAre("update@" + now, "end-after-late@" + now));
    Frames(1);
    EXPECT_THAT(stepper->steps,
                ::testing::ElementsAre("update@" + now, "end-after-late@" + now, "end-after-late@" + next));
}

TEST_F(CoroutineTest, AwaitingACoroutineRunsItAndContinuesWhenItEnds)
{
    // Each NextFrame costs a frame, while entering a child and returning from it cost none:
    // "one-out", "between" and "two-in" all fall in frame 2. The two children wait once each, so
    // the parent ends in frame 3.
    stepper->StartCoroutine(stepper->Parent());
    Frames(3);
    EXPECT_THAT(stepper->steps, ::testing::ElementsAre("parent-in@1", "one-in@1", "one-out@2", "between@2",
                                                       "two-in@2", "two-out@3", "parent-out@3"));
}

TEST_F(CoroutineTest, AnExceptionIsLoggedOrReachesTheAwaitingCoroutine)
{
    // The same failure happens twice. The first Thrower has nobody awaiting it, so its exception
    // goes to the log; the second is rethrown at the co_await in Catcher and handled there, which
    // leaves exactly one log entry.
    stepper->StartCoroutine(stepper->Thrower());
    stepper->StartCoroutine(stepper->Catcher());
    Frames(2);
    EXPECT_THAT(stepper->steps, ::testing::ElementsAre("caught step failed@2"));
    const auto exceptions = Entries(Engine::LogType::Exception);
    ASSERT_EQ(exceptions.size(), 1u);
    EXPECT_EQ(exceptions[0].condition, "std::runtime_error: step failed");
    EXPECT_NE(exceptions[0].stackTrace.find("coroutine"), std::string::npos);
}

TEST_F(CoroutineTest, StopCoroutineAndDestructionEndTheCoroutine)
{
    const auto handle = stepper->StartCoroutine(stepper->Forever());
    stepper->StartCoroutine(stepper->Forever());
    Frames(1);
    // Stopping by handle destroys that frame at once, with no tick needed, and leaves the other
    // coroutine running: frame 3 has a single "tick".
    stepper->StopCoroutine(handle);
    EXPECT_EQ(Stepper::s_Destroyed, 1);
    Frames(1);
    EXPECT_THAT(stepper->steps, ::testing::ElementsAre("tick@1", "tick@1", "tick@2", "tick@2", "tick@3"));
    // Destroying the object ends the remaining coroutine too. From here on the stepper is gone, so
    // the static count is the thing to look at.
    Engine::Object::Destroy(go);
    Frames(1);
    EXPECT_EQ(Stepper::s_Destroyed, 2);
}

TEST_F(CoroutineTest, DeactivationStopsCoroutinesAndInactiveObjectsCannotStartThem)
{
    stepper->StartCoroutine(stepper->Forever());
    // Deactivation destroys the coroutine frame at once rather than pausing it, so activating the
    // object again brings no further "tick".
    go->SetActive(false);
    EXPECT_EQ(Stepper::s_Destroyed, 1);
    // On an inactive object the start is refused with an invalid handle and one logged error, and
    // the body never reaches its first step, so no "a" is recorded.
    const auto handle = stepper->StartCoroutine(stepper->Frames());
    EXPECT_FALSE(handle.IsValid());
    EXPECT_EQ(Entries(Engine::LogType::Error).size(), 1u);
    go->SetActive(true);
    Frames(2);
    EXPECT_THAT(stepper->steps, ::testing::ElementsAre("tick@1"));
}

TEST_F(CoroutineTest, StopAllFromInsideACoroutineEndsItAfterItsStep)
{
    struct Self : Engine::ScriptBehaviour
    {
        int steps = 0;
        Coroutine Run()
        {
            ++steps;
            // The coroutine stops itself while its own frame is executing. It runs on to its next
            // wait and is not resumed after that, so the second increment is not reached.
            StopAllCoroutines();
            co_await NextFrame{};
            ++steps;
        }
    };
    Self* self = go->AddComponent<Self>();
    self->StartCoroutine(self->Run());
    Frames(2);
    EXPECT_EQ(self->steps, 1);
}

}  // namespace
}  // namespace EngineTesting
