// The window animator's stops, the animator wrapper, the state listener fan-out and the default
// skeletal animation.
#include <gtest/gtest.h>

#include <memory>

#include "kestrel/engine/math/Random.h"
#include "kestrel/platform/SkeletonGraphic.h"
#include "kestrel/ui/AnimatorController.h"
#include "kestrel/ui/AnimatorListener.h"
#include "kestrel/ui/SkeletonGraphicExtension.h"
#include "support/EngineTest.h"
#include "ui/UiRig.h"

namespace UiTesting
{

using Engine::GameObject;
using KTOV_Lumen::Slot::AnimatorController;
using KTOV_Lumen::Slot::AnimatorListener;
using KTOV_Lumen::Slot::AnimatorStateMachineBehavior;
using KTOV_Lumen::Slot::SkeletonGraphicExtension;

// Adds nothing to the engine fixture; it gives these tests a common suite name.
class WindowAnimatorTest : public EngineTesting::EngineTest
{
};

// Stop(true) ends an animation silently and Stop(false) reports it. The rig counts the reports in
// opened and closed.
TEST_F(WindowAnimatorTest, StopEndsTheRunningAnimationWithOrWithoutItsReport)
{
    WindowRig rig;
    rig.window->Play("CloseAnimation", 0, 0);
    rig.window->Stop(true);
    // The flag must be cleared even though the report is suppressed; the check of closed further
    // down confirms that none was sent.
    EXPECT_FALSE(rig.window->isClosing);
    rig.window->Play("Idle", 0, 0);  // accepted now
    EXPECT_EQ(rig.animator->currentState(), "Idle");
    // Idle is neither an opening nor a closing, so stopping it leaves both counters alone.
    rig.window->Stop(false);  // nothing ran: nothing to report
    rig.window->Stop(false);  // the animator is already off
    EXPECT_EQ(rig.closed, 0);

    rig.window->Play("OpenAnimation", 0, 0);
    rig.window->Stop(false);
    EXPECT_EQ(rig.opened, 0);  // reported at the end of the frame
    // The opening report waits for the end of the frame, so the counter moves from 0 to 1 only
    // here. The closing report below arrives within Stop itself.
    Frames(1);
    EXPECT_EQ(rig.opened, 1);
    EXPECT_FALSE(rig.window->isOpening);

    rig.window->Play("CloseAnimation", 0, 0);
    rig.window->Stop(false);
    EXPECT_EQ(rig.closed, 1);
    // Stopping also switches the animator off.
    EXPECT_FALSE(rig.animator->enabled());
    EXPECT_TRUE(Messages(Engine::LogType::Warning).empty());
}

// The two clips have different lengths, so the value returned by Play tells which state was
// started.
TEST_F(WindowAnimatorTest, TheControllerPlaysStatesAndReadsThem)
{
    Engine::RuntimeAnimatorController controller;
    Engine::AnimationClip idle("Idle", 1.5f);
    Engine::AnimationClip jump("Jump", 0.75f);
    controller.AddClip(&idle);
    controller.AddClip(&jump);
    controller.AddTransition({"Idle", "Jump", "go"});
    GameObject* go = GameObject::Create("Hero");
    go->AddComponent<Engine::Animator>()->SetRuntimeAnimatorController(&controller);
    auto* wrapper = go->AddComponent<AnimatorController>();

    // Play returns the length of the clip, and the new state can be read at once, without a frame
    // in between.
    EXPECT_EQ(wrapper->Play("Idle", false), 1.5f);
    EXPECT_TRUE(wrapper->IsName("Idle"));
    EXPECT_FALSE(wrapper->IsName("Jump"));
    wrapper->SetTrigger("go");
    // The trigger is only acted on when the animator updates, so the transition from Idle to Jump
    // needs this frame.
    Frames(1);
    EXPECT_TRUE(wrapper->IsName("Jump"));
    EXPECT_EQ(wrapper->Play("Missing", true), 0);  // a state without a clip has no length

    // Without an Animator the wrapper must not fail. Play answers -1, distinct from the 0 of a
    // state that has no clip, and the whole test logs a single error.
    GameObject* bare = GameObject::Create("Bare");
    auto* alone = bare->AddComponent<AnimatorController>();
    EXPECT_FALSE(alone->IsName("Idle"));
    alone->SetTrigger("go");
    EXPECT_EQ(alone->Play("Idle", true), -1);
    EXPECT_EQ(Messages(Engine::LogType::Error).size(), 1u);
}

TEST_F(WindowAnimatorTest, TheListenerFansStateChangesOutWhileEnabled)
{
    Engine::RuntimeAnimatorController controller;
    Engine::AnimationClip a("A", 0.5f);
    Engine::AnimationClip b("B", 0.5f);
    controller.AddClip(&a);
    controller.AddClip(&b);
    // Each state has its own behaviour object, and the listener has to hear both.
    AnimatorStateMachineBehavior onA;
    AnimatorStateMachineBehavior onB;
    controller.AddBehaviour("A", &onA);
    controller.AddBehaviour("B", &onB);
    controller.AddTransition({"A", "B", ""});
    GameObject* go = GameObject::Create("Anim");
    auto* animator = go->AddComponent<Engine::Animator>();
    animator->SetRuntimeAnimatorController(&controller);
    auto* listener = go->AddComponent<AnimatorListener>();
    // The listener finds the animator on its own object.
    ASSERT_EQ(listener->Animator(), animator);

    std::string heard;
    listener->SetOnStateEnter(
        [&](Engine::Animator* from, Engine::AnimatorStateInfo info, int layer)
        {
            // Writes three digits: whether the state is A, whether the sender is this animator,
            // and the layer. Entering A gives "+110" and entering B "+010".
            heard += "+" + std::to_string(info.IsName("A")) + std::to_string(from == animator) +
                     std::to_string(layer);
        });
    listener->SetOnStateExit([&](Engine::Animator*, Engine::AnimatorStateInfo info, int)
                             { heard += "-" + std::to_string(info.IsName("A")); });
    animator->Play("A");
    // Two steps of 0.25 s use up the 0.5 s of A. The exit from A is heard before the entry to B,
    // hence "-1" between the two entries.
    Frames(2, 0.25f);  // A ends and B is entered
    EXPECT_EQ(heard, "+110-1+010");

    // Neither of the two plays that follow may add to heard. The handler set in between is refused
    // with a warning, so "!" must not appear either.
    listener->SetEnabled(false);
    animator->Play("A");
    listener->SetOnStateEnter([&](Engine::Animator*, Engine::AnimatorStateInfo, int) { heard += "!"; });
    animator->Play("B");
    EXPECT_EQ(heard, "+110-1+010");
    EXPECT_EQ(Messages(Engine::LogType::Warning),
              std::vector<std::string>{
                  "AnimatorListener.SetOnStateEnter on 'Anim' while the listener is disabled is ignored."});
}

TEST_F(WindowAnimatorTest, DefaultAnimationsPlayFromTheStartOrARepeatableRandomTime)
{
    GameObject* go = GameObject::Create("Logo");
    auto* graphic = go->AddComponent<Platform::Spine::SkeletonGraphic>();
    auto data = std::make_shared<Platform::Spine::SkeletonData>();
    data->AddAnimation("idle", 2.0f, {});
    data->AddAnimation("win", 1.0f, {});
    graphic->SetSkeletonData(data);
    graphic->startingAnimation = "idle";
    graphic->startingLoop = true;

    // The return value is the length of "idle", and the loop flag comes from startingLoop.
    EXPECT_EQ(SkeletonGraphicExtension::PlayDefaultAnimation(graphic), 2.0f);
    EXPECT_TRUE(graphic->AnimationState()->GetCurrent(0)->Loop());

    Engine::Random::InitState(7);
    SkeletonGraphicExtension::PlayDefaultAnimationAtRandomTime(graphic);
    // Read now, because the next call starts the animation anew. The same seed must then give the
    // same start time.
    const float first = graphic->AnimationState()->GetCurrent(0)->TrackTime();
    Engine::Random::InitState(7);
    SkeletonGraphicExtension::PlayDefaultAnimationAtRandomTime(graphic);
    EXPECT_EQ(graphic->AnimationState()->GetCurrent(0)->TrackTime(), first);
    // The random time has to lie within the 2 seconds of the animation.
    EXPECT_GE(first, 0.0f);
    EXPECT_LE(first, 2.0f);

    // A queued animation starts once the one before it has played for the delay.
    SkeletonGraphicExtension::PlaySpineAnimation(graphic, "win", false);
    // Returns the length of the queued animation, not the time until it starts.
    EXPECT_EQ(SkeletonGraphicExtension::AddSpineAnimation(graphic, "idle", true, 0), 2.0f);
    // The state is advanced directly, without frames. "win" lasts 1 second, so it is still current
    // after 0.5 and has given way to "idle" after 1.0.
    graphic->AnimationState()->Update(0.5f);
    EXPECT_EQ(graphic->AnimationState()->GetCurrent(0)->Animation().name, "win");
    graphic->AnimationState()->Update(0.5f);
    EXPECT_EQ(graphic->AnimationState()->GetCurrent(0)->Animation().name, "idle");
    // An unknown animation name throws.
    EXPECT_THROW(SkeletonGraphicExtension::AddSpineAnimation(graphic, "nope", false, 0), std::exception);
}

}  // namespace UiTesting
