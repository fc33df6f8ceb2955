// The player loop: fixed steps, the clock, pre-update hooks, input.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "kestrel/engine/device/Input.h"
#include "kestrel/engine/object/EngineException.h"
#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/object/Time.h"
#include "support/EngineTest.h"
#include "support/Recorder.h"

namespace EngineTesting
{
namespace
{

using Engine::GameObject;
using Engine::Time;

// The tests drive the player by hand, passing each frame's length to Tick, so results do not
// depend on real time. In a frame, input and pre-update hooks come first, then fixed steps as the
// accumulated time allows, then Update and LateUpdate once. Recorder counts these calls and can
// run code inside them through onHook. Exceptions thrown by hooks or behaviours are logged and the
// frame goes on, whereas bad arguments to the player or the clock throw to the caller.
class PlayerLoopTest : public EngineTest
{
};

TEST_F(PlayerLoopTest, FixedStepsFollowTheAccumulatedScaledTime)
{
    struct Case
    {
        std::vector<float> deltas;
        float fixedDelta;
        float timeScale;
        int expectedSteps;
    };
    // Time left over is carried to the next frame: one frame of 0.05 gives two steps of 0.02 and
    // keeps 0.01, so a second such frame brings the total to five. The scale applies before
    // accumulation: 0.1 at scale 0.5 is 0.05, again two steps. Sums that are whole multiples must
    // not lose a step to float rounding, as in 3 x 0.1 giving 15.
    const Case cases[] = {
        {{0.02f, 0.02f, 0.02f}, 0.02f, 1, 3},
        {{0.01f, 0.01f, 0.01f, 0.01f}, 0.02f, 1, 2},
        {{0.05f}, 0.02f, 1, 2},
        {{0.05f, 0.05f}, 0.02f, 1, 5},
        {{0.1f, 0.1f, 0.1f}, 0.02f, 1, 15},
        {{0.0f, 0.0f}, 0.02f, 1, 0},
        {{0.019f}, 0.02f, 1, 0},
        {{0.1f}, 0.02f, 0.5f, 2},
        {{0.1f}, 0.02f, 0.0f, 0},
        {{1.0f / 30, 1.0f / 30, 1.0f / 30}, 1.0f / 60, 1, 6},
        {{0.25f}, 0.1f, 2, 5},
    };
    for (const Case& test : cases)
    {
        // Each case needs an empty accumulator. The 0.019 left by one case would turn the 0.05 of
        // the next into 0.069, giving three steps where two are expected.
        RestartPlayer();
        Time::SetFixedDeltaTime(test.fixedDelta);
        Time::SetTimeScale(test.timeScale);
        Recorder* recorder = GameObject::Create("r")->AddComponent<Recorder>();
        for (float delta : test.deltas)
        {
            player().Tick(delta);
        }
        EXPECT_EQ(recorder->fixedUpdates, test.expectedSteps)
            << "deltas " << test.deltas.size() << "x" << test.deltas[0] << " fixed " << test.fixedDelta
            << " scale " << test.timeScale;
        // Update runs once per tick whatever the delta or scale, including frames with no fixed
        // step.
        EXPECT_EQ(recorder->updates, static_cast<int>(test.deltas.size()));
    }
}

TEST_F(PlayerLoopTest, TheClockAdvancesScaledAndUnscaled)
{
    float fixedDeltaSeen = 0;
    float fixedTimeSeen = 0;
    Recorder* recorder = GameObject::Create("r")->AddComponent<Recorder>();
    recorder->onHook = [&](const std::string& hook)
    {
        if (hook == "FixedUpdate")
        {
            // Inside a fixed step the clock reports the fixed delta and the fixed time. The
            // variables keep the last step's values: 0.1 makes five steps of 0.02, and the fifth
            // sees time 0.1.
            fixedDeltaSeen = Time::deltaTime();
            fixedTimeSeen = Time::time();
        }
    };
    EXPECT_EQ(Time::frameCount(), 0);
    player().Tick(0.1f);
    EXPECT_EQ(Time::frameCount(), 1);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.1f);
    EXPECT_FLOAT_EQ(fixedDeltaSeen, 0.02f);
    EXPECT_FLOAT_EQ(fixedTimeSeen, 0.1f);
    Time::SetTimeScale(0.5f);
    // Only the scaled clock slows down: time goes from 0.1 to 0.15 while unscaled time reaches
    // 0.2. The real-time reading matches the sum of the ticks and not the wall clock.
    player().Tick(0.1f);
    EXPECT_EQ(Time::frameCount(), 2);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.05f);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 0.1f);
    EXPECT_FLOAT_EQ(Time::time(), 0.15f);
    EXPECT_FLOAT_EQ(Time::unscaledTime(), 0.2f);
    EXPECT_FLOAT_EQ(Time::realtimeSinceStartup(), 0.2f);
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.5f);

    EXPECT_THROW(player().Tick(-1), Engine::EngineException);
    // NaN needs its own rejection, because a test for values below zero is false for it.
    EXPECT_THROW(player().Tick(NAN), Engine::EngineException);
    EXPECT_THROW(Time::SetTimeScale(-1), Engine::EngineException);
    EXPECT_THROW(Time::SetFixedDeltaTime(0), Engine::EngineException);
    // The rejected ticks were refused before the frame was counted.
    EXPECT_EQ(Time::frameCount(), 2);
}

TEST_F(PlayerLoopTest, PreUpdateHooksRunBeforeBehavioursAndSurviveFailures)
{
    Trace trace;
    TraceScope scope(trace);
    GameObject::Create("go")->AddComponent<Recorder>();
    // One frame runs first so that Start is out of the way, and the trace is then cleared to hold
    // only per-frame calls. A zero delta keeps FixedUpdate out of it.
    player().Tick(0);
    trace.clear();
    // The failing hook is added before the recording one and stays registered after it throws: two
    // frames log two exceptions, and "hook" still appears in both.
    const int failing = Engine::Player::AddPreUpdateHook([] { throw std::runtime_error("hook failed"); });
    const int recording = Engine::Player::AddPreUpdateHook([&] { trace.push_back("hook"); });
    player().Tick(0);
    player().Tick(0);
    Engine::Player::RemovePreUpdateHook(failing);
    Engine::Player::RemovePreUpdateHook(recording);
    player().Tick(0);
    EXPECT_THAT(trace, ::testing::ElementsAre("hook", "go.Update", "go.LateUpdate", "hook", "go.Update",
                                              "go.LateUpdate", "go.Update", "go.LateUpdate"));
    const auto exceptions = Entries(Engine::LogType::Exception);
    ASSERT_EQ(exceptions.size(), 2u);
    EXPECT_EQ(exceptions[0].condition, "std::runtime_error: hook failed");
}

TEST_F(PlayerLoopTest, KeysAreDownForOneFrameAndHeldUntilReleased)
{
    std::vector<std::string> seen;
    Recorder* recorder = GameObject::Create("r")->AddComponent<Recorder>();
    recorder->onHook = [&](const std::string& hook)
    {
        if (hook == "Update")
        {
            using Engine::Input;
            using Engine::KeyCode;
            // The string joins the three states of one frame. A press between ticks gives
            // "downheld" in the next frame, then "held"; a release gives "up" alone, since the key
            // no longer counts as held in that frame.
            seen.push_back(std::string(Input::GetKeyDown(KeyCode::Escape) ? "down" : "") +
                           (Input::GetKey(KeyCode::Escape) ? "held" : "") +
                           (Input::GetKeyUp(KeyCode::Escape) ? "up" : ""));
        }
    };
    player().Tick(0);
    player().PressKey(Engine::KeyCode::Escape);
    player().Tick(0);
    player().Tick(0);
    player().ReleaseKey(Engine::KeyCode::Escape);
    player().Tick(0);
    player().Tick(0);
    EXPECT_THAT(seen, ::testing::ElementsAre("", "downheld", "held", "up", ""));
}

TEST_F(PlayerLoopTest, TouchesLastOneFrame)
{
    Engine::Touch touch;
    touch.fingerId = 3;
    touch.position = {10, 20};
    player().AddTouches({touch});
    player().Tick(0);
    // Touches stay readable after the frame that took them in, until the next tick replaces them
    // with its own, here none.
    ASSERT_EQ(Engine::Input::touchCount(), 1);
    EXPECT_EQ(Engine::Input::GetTouch(0).fingerId, 3);
    EXPECT_EQ(Engine::Input::GetTouch(0).position, (Engine::Vector2{10, 20}));
    EXPECT_THROW(Engine::Input::GetTouch(1), Engine::EngineException);
    player().Tick(0);
    EXPECT_EQ(Engine::Input::touchCount(), 0);
}

TEST_F(PlayerLoopTest, LowMemoryReachesItsListenersUntilRemoved)
{
    int calls = 0;
    const int id = Engine::Application::AddLowMemoryListener([&] { ++calls; });
    // Listeners are called within this call; no frame has to run.
    player().SendLowMemory();
    Engine::Application::RemoveLowMemoryListener(id);
    player().SendLowMemory();
    EXPECT_EQ(calls, 1);
}

TEST_F(PlayerLoopTest, RunStopsAtTheFrameLimitOrOnQuit)
{
    // Run returns the number of frames it ran, and the third value is the limit.
    EXPECT_EQ(player().Run({1000, 0, 3}), 3);
    Recorder* recorder = GameObject::Create("r")->AddComponent<Recorder>();
    recorder->onHook = [&](const std::string& hook)
    {
        // The recorder has already counted the current update when the hook runs, so Quit comes in
        // the second frame. That frame is still counted, and the 2 returned leaves out the three
        // frames of the earlier Run.
        if (hook == "Update" && recorder->updates == 2)
        {
            Engine::Application::Quit();
        }
    };
    EXPECT_EQ(player().Run({1000, 0, 100}), 2);
    EXPECT_THROW(player().Run({0, 0, 1}), Engine::EngineException);
}

TEST_F(PlayerLoopTest, OnlyOnePlayerAtATimeAndOneFrameAtATime)
{
    EXPECT_THROW(Engine::Player second, Engine::EngineException);
    Recorder* recorder = GameObject::Create("r")->AddComponent<Recorder>();
    recorder->onHook = [&](const std::string& hook)
    {
        if (hook == "Update")
        {
            // The nested tick throws inside Update, where the player catches and logs it. Each
            // outer frame still completes, so two ticks give two updates, two frames and two
            // exceptions.
            player().Tick(0);
        }
    };
    player().Tick(0);
    player().Tick(0);
    EXPECT_EQ(recorder->updates, 2);
    EXPECT_EQ(Engine::Time::frameCount(), 2);
    EXPECT_EQ(Entries(Engine::LogType::Exception).size(), 2u);
}

}  // namespace
}  // namespace EngineTesting
