// The animation, timeline, music and line helpers: the one-shot state callbacks, the state
// behaviours, the timeline clips that play once per playable, the music switchers, the spinners,
// the Bezier line and the signal to Lua.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/rendering/AnimationClip.h"
#include "kestrel/engine/rendering/Animator.h"
#include "kestrel/engine/rendering/LineRenderer.h"
#include "kestrel/platform/MusicChannel.h"
#include "kestrel/platform/TimelineAsset.h"
#include "kestrel/platform/TimelineGraph.h"
#include "kestrel/script/LuaEnv.h"
#include "kestrel/shell/LuaManager.h"
#include "kestrel/ui/AnimatorStateInOutHandler.h"
#include "kestrel/ui/BGMController.h"
#include "kestrel/ui/DrawLine.h"
#include "kestrel/ui/PlayAniamtorTrack.h"
#include "kestrel/ui/Rotate.h"
#include "kestrel/ui/SignalSender.h"
#include "kestrel/ui/StateInOutBehavior.h"
#include "support/ShellTest.h"
#include "support/SlotManagerScript.h"

namespace UiTesting
{

using Engine::GameObject;
using Engine::Vector3;

namespace
{

// "Open" (0.5 s) leads to "Idle" (1 s) when it ends; both report through a StateInOutBehavior.
// "Wobble" (0.5 s) carries a LockWobbleAnim and leads nowhere.
struct AnimatorRig
{
    // The controller is given the addresses of the clips and hooks below. The rig must therefore
    // stay where it is, neither copied nor moved, and outlive their use. Tests that build several
    // rigs destroy go and run a frame before the rig leaves scope.
    Engine::RuntimeAnimatorController controller;
    Engine::AnimationClip open{"Open", 0.5f};
    Engine::AnimationClip idle{"Idle", 1.0f};
    Engine::AnimationClip wobble{"Wobble", 0.5f};
    StateInOutBehavior openHook;
    StateInOutBehavior idleHook;
    LockWobbleAnim lock;
    // The rig keeps just a pointer to the object and never destroys it.
    GameObject* go = nullptr;
    Engine::Animator* animator = nullptr;

    // Leaves the object inactive, so a test can add and set up further components before any of
    // them is enabled.
    AnimatorRig()
    {
        controller.AddClip(&open);
        controller.AddClip(&idle);
        controller.AddClip(&wobble);
        controller.AddBehaviour("Open", &openHook);
        controller.AddBehaviour("Idle", &idleHook);
        controller.AddBehaviour("Wobble", &lock);
        // Open runs on into Idle by itself, so a single play brings both an exit from one state
        // and an entry into another.
        controller.AddTransition({"Open", "Idle", ""});
        go = GameObject::Create("Car");
        go->SetActive(false);
        animator = go->AddComponent<Engine::Animator>();
        animator->SetRuntimeAnimatorController(&controller);
    }

    // The animator is assigned before the object is activated because the handler works on it as
    // soon as it is enabled: the tests expect enabling to stop the animator.
    AnimatorStateInOutHandler* AddHandler()
    {
        auto* handler = go->AddComponent<AnimatorStateInOutHandler>();
        handler->animator = animator;
        go->SetActive(true);
        return handler;
    }
};

}  // namespace

class AnimationHelpersTest : public ShellTest::ShellFixture
{
protected:
    // Callback reports in the order they arrive; comparing the whole list checks order and number
    // together.
    std::vector<std::string> heard;
    // Makes a callback that writes its label and the state, so Note("in") on Open records in:Open.
    // It captures the fixture by pointer and must not be called after the test ends.
    AnimatorStateInOutHandler::StateCallback Note(const std::string& what)
    {
        return [this, what](const std::string& state) { heard.push_back(what + ":" + state); };
    }
};

// ---- Animator state callbacks ----

TEST_F(AnimationHelpersTest, PlayAnimationIsRefusedWhilePlayingAndWorksAgainAfterTheExit)
{
    // One pair of PlayAnimation calls with a pause between them, and what both calls together
    // should leave behind.
    struct Case
    {
        const char* name;
        float waitBeforeSecond;
        size_t plays;
        std::vector<std::string> heard;
        size_t refusals;
    };
    // Open lasts 0.5 seconds. After 0.25 it is still playing and the second call is refused; after
    // 0.75 it has ended, its exit has been reported and the second call plays again.
    const Case cases[] = {
        {"while playing", 0.25f, 1, {"in:Open"}, 1},
        {"after the exit", 0.75f, 2, {"in:Open", "out:Open", "in:Open"}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The list and the log belong to the fixture, so reports from the previous case would
        // otherwise be counted again.
        heard.clear();
        ClearLog();
        AnimatorRig rig;
        AnimatorStateInOutHandler* handler = rig.AddHandler();
        EXPECT_FALSE(handler->IsAnimatorEnable()) << "enabling the handler stops the animator";

        handler->PlayAnimation("Open", Note("in"), Note("out"));
        // Turns seconds into frames: 0.25 gives 5 and 0.75 gives 15. Adding 0.5 rounds to the
        // nearest number, since the cast cuts off and the division may come out slightly low.
        Frames(static_cast<int>(c.waitBeforeSecond / 0.05f + 0.5f), 0.05f);
        handler->PlayAnimation("Open", Note("in"), Note("out"));

        EXPECT_EQ(rig.animator->playCalls().size(), c.plays);
        EXPECT_EQ(heard, c.heard);
        const std::vector<std::string> logs = Messages(Engine::LogType::Log);
        EXPECT_EQ(std::count(logs.begin(), logs.end(), "Animation is playing!"),
                  static_cast<long>(c.refusals));
        // The extra frame lets the destruction finish while the rig's clips and hooks still exist.
        Engine::Object::Destroy(rig.go);
        Frames(1);
    }
}

// Follows one play through its end. A missing enter callback must not stop the exit from being
// reported.
TEST_F(AnimationHelpersTest, EachCallbackRunsOnceANullOneIsSkippedAndForeignStatesAreIgnored)
{
    AnimatorRig rig;
    AnimatorStateInOutHandler* handler = rig.AddHandler();

    handler->PlayAnimation("Open", nullptr, Note("out"));
    // Fifteen frames make 0.75 seconds, well past the end of Open at 0.5.
    Frames(15, 0.05f);  // through Open into Idle and on

    // Idle is entered as well and has its own hook, but it was not asked for, so it adds nothing
    // to the list.
    EXPECT_EQ(heard, std::vector<std::string>{"out:Open"});
    EXPECT_FALSE(handler->IsAnimatorEnable()) << "the exit stops the animator";
    EXPECT_TRUE(handler->_hash2Name.empty());
    // The entry for Open remains with an empty callback in it; at() would throw if the key itself
    // were gone.
    EXPECT_FALSE(handler->_onEnterStateDict.at("Open"));
}

// The hooks are shared with the controller, so enabling has to assign them, not add to them.
TEST_F(AnimationHelpersTest, EachEnableReplacesTheStateHooks)
{
    AnimatorRig rig;
    int foreign = 0;
    // Set before the handler is first enabled. The count staying at 0 shows that this earlier
    // callback is dropped and not chained.
    rig.openHook.OnEnter = [&](int) { ++foreign; };
    AnimatorStateInOutHandler* handler = rig.AddHandler();
    // Makes a second enable. If callbacks piled up, in:Open would be heard twice.
    rig.go->SetActive(false);
    rig.go->SetActive(true);

    handler->PlayAnimation("Open", Note("in"), nullptr);

    EXPECT_EQ(foreign, 0);
    EXPECT_EQ(heard, std::vector<std::string>{"in:Open"});
}

// The object is active and its handler never gets an animator. None of the calls may crash or
// report a state.
TEST_F(AnimationHelpersTest, WithoutAnAnimatorTheHandlerWarnsAndPlaysNothing)
{
    GameObject* go = GameObject::Create("Bare");
    auto* handler = go->AddComponent<AnimatorStateInOutHandler>();
    handler->PlayAnimation("Open", Note("in"), nullptr);
    handler->SetIsAnimatorEnable(true);
    handler->StopAnimation();

    EXPECT_FALSE(handler->IsAnimatorEnable());
    // The whole list is compared, so there are exactly three warnings, and just the first names
    // the object.
    EXPECT_EQ(Messages(Engine::LogType::Warning),
              (std::vector<std::string>{"Animator is invalid ! for Bare", "Animator is invalid !",
                                        "Animator is invalid !"}));
    EXPECT_TRUE(heard.empty());
}

// Wobble lasts 0.5 seconds. The checks fall at 0.45 and 0.55, one frame either side, to avoid
// depending on rounding at the exact end.
TEST_F(AnimationHelpersTest, LockWobbleFreezesOnceTheFirstLoopHasPlayed)
{
    AnimatorRig rig;
    rig.go->SetActive(true);
    rig.animator->Play("Wobble");
    Frames(9, 0.05f);
    EXPECT_TRUE(rig.animator->enabled());
    Frames(2, 0.05f);
    EXPECT_FALSE(rig.animator->enabled());
}

// No frame runs before the check, so the single update with a step of 0 must come from activation
// itself.
TEST_F(AnimationHelpersTest, AutoUpdateEvaluatesTheAnimatorBesideItAtOnce)
{
    AnimatorRig rig;
    rig.go->AddComponent<AnimatorAutoUpdate>();
    rig.go->SetActive(true);
    EXPECT_EQ(rig.animator->updateCalls(), std::vector<float>{0});

    // An object without an animator beside the component must be tolerated silently.
    GameObject::Create("Empty")->AddComponent<AnimatorAutoUpdate>();
    EXPECT_TRUE(Messages(Engine::LogType::Exception).empty());
}

// ---- Timeline ----

TEST_F(AnimationHelpersTest, AClipPlaysItsStateOncePerPlayable)
{
    // A list of times to evaluate in order, and how many plays they should cause. With
    // rebuildMidway the graph is built again just before the last time.
    struct Case
    {
        const char* name;
        std::vector<double> times;
        bool rebuildMidway;
        size_t plays;
    };
    // The clip starts at 0.5, and times 0 and 2 lie outside it. In the second case the timeline
    // enters, leaves and enters again, yet plays once. In the third the same return to 0.6 happens
    // in a new graph, whose new playable has not played yet, so there are two plays.
    const Case cases[] = {
        {"played and processed", {0, 0.6, 0.7, 0.9}, false, 1},
        {"played twice in one graph", {0.6, 2, 0.6, 0.7}, false, 1},
        {"graph built anew", {0.6, 2, 0.6}, true, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AnimatorRig rig;
        rig.go->SetActive(true);
        Platform::TimelineAsset timeline;
        auto* track = timeline.CreateTrack<PlayAniamtorTrack>("Anim", 0, 2);
        track->CreateClip<PlayAnimatorClip>(0.5, 1)->animationName = "Open";
        Platform::TimelineGraph graph;
        // The binding comes before Build and is where the track's behaviour gets its animator, as
        // the check on m_Animator below shows.
        graph.SetGenericBinding(track, rig.animator);
        graph.Build(timeline, rig.go);

        for (size_t i = 0; i < c.times.size(); ++i)
        {
            if (c.rebuildMidway && i == c.times.size() - 1)
            {
                graph.Build(timeline, rig.go);
            }
            graph.Evaluate(c.times[i]);
        }

        ASSERT_EQ(rig.animator->playCalls().size(), c.plays);
        EXPECT_EQ(rig.animator->playCalls()[0].stateName, "Open");
        EXPECT_EQ(rig.animator->playCalls()[0].layer, 0);
        // One update with a step of 0 for each play applies the new state in the same evaluation
        // instead of at the next frame.
        EXPECT_EQ(rig.animator->updateCalls(), std::vector<float>(c.plays, 0.0f)) << "evaluated at once";
        ASSERT_NE(track->m_Behaviour, nullptr);
        EXPECT_EQ(track->m_Behaviour->m_Animator.Get(), rig.animator);
        graph.Destroy();
        // The track points to its behaviour just while a graph exists; destroying the graph clears
        // the pointer.
        EXPECT_EQ(track->m_Behaviour, nullptr);
        Engine::Object::Destroy(rig.go);
        Frames(1);
    }
}

// The binding is the game object, not its animator. Although an animator sits on that object, the
// track does not go looking for it.
TEST_F(AnimationHelpersTest, ATrackBoundToSomethingElsePlaysNothing)
{
    AnimatorRig rig;
    rig.go->SetActive(true);
    Platform::TimelineAsset timeline;
    auto* track = timeline.CreateTrack<PlayAniamtorTrack>("Anim", 0, 2);
    track->CreateClip<PlayAnimatorClip>(0, 1);
    Platform::TimelineGraph graph;
    graph.SetGenericBinding(track, rig.go);
    graph.Build(timeline, rig.go);
    graph.Evaluate(0.5);

    EXPECT_TRUE(rig.animator->playCalls().empty());
    // The clip is still registered with the behaviour. It was given no name, so it keeps its
    // default.
    EXPECT_EQ(track->m_Behaviour->clips.size(), 1u);
    EXPECT_EQ(track->m_Behaviour->clips[0]->animationName, "Take 001");
}

// ---- Music ----

TEST_F(AnimationHelpersTest, BgmControllerPausesWhileEnabled)
{
    using Op = Platform::MusicChannel::Op;
    GameObject* go = GameObject::Create("Shop");
    // Both fade times have to be set before the component is enabled, because enabling already
    // uses the first one.
    go->SetActive(false);
    auto* bgm = go->AddComponent<BGMController>();
    bgm->FadeOutTime = 0.5f;
    bgm->FadeInTime = 2;
    go->SetActive(true);
    go->SetActive(false);

    const auto& calls = Platform::MusicChannel::Calls();
    // Stops here on a wrong count, since the lines below index the list. Enabling pauses with
    // FadeOutTime; disabling resumes with FadeInTime.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].op, Op::Pause);
    EXPECT_EQ(calls[0].fadeTime, 0.5f);
    EXPECT_EQ(calls[1].op, Op::Unpause);
    EXPECT_EQ(calls[1].fadeTime, 2);
}

TEST_F(AnimationHelpersTest, BgmReplaceSwitchesAfterTheFadeAndBackWhenDisabled)
{
    using Op = Platform::MusicChannel::Op;
    // Turns the recorded calls into one line of text and clears the record, so each check sees
    // what happened since the one before.
    auto ops = []
    {
        std::string text;
        for (const auto& call : Platform::MusicChannel::Calls())
        {
            // Indexed by the value of Op, so the order must follow the enumeration.
            const char* names[] = {"pause", "unpause", "stop", "play"};
            // A fade time is cut to three characters: 1.000000 becomes 1.0.
            text += std::string(names[static_cast<int>(call.op)]) + "(" +
                    (call.op == Op::Play ? call.musicId : std::to_string(call.fadeTime).substr(0, 3)) + ") ";
        }
        Platform::MusicChannel::ClearCalls();
        return text;
    };
    GameObject* go = GameObject::Create("Attack");
    go->SetActive(false);
    auto* bgm = go->AddComponent<BGMReplace>();
    go->SetActive(true);
    // After 0.8 seconds the one-second fade is still running, so the new music has not started.
    // Two more frames reach 1.2 and the switch happens.
    Frames(4, 0.2f);
    EXPECT_EQ(ops(), "stop(1.0) ");
    Frames(2, 0.2f);
    EXPECT_EQ(ops(), "stop(0.0) play(bgm_attack) ");

    // The disable brings the game music back at once. The second enable starts a new fade, and the
    // next disable comes after 0.4 seconds, before the switch is due.
    go->SetActive(false);
    go->SetActive(true);
    Frames(2, 0.2f);
    go->SetActive(false);
    // Two seconds are long enough for a switch that had not been dropped to show up as
    // play(bgm_attack).
    Frames(10, 0.2f);
    EXPECT_EQ(ops(), "play(bgm_game) stop(1.0) play(bgm_game) ") << "a disable drops the pending switch";

    go->SetActive(true);
    // Called by hand while the switch from enabling is still pending. The result must be one
    // switch, not two.
    bgm->PlayBGM();
    Frames(10, 0.2f);
    EXPECT_EQ(ops(), "stop(1.0) stop(0.0) play(bgm_attack) ");
    EXPECT_EQ(bgm->FadeOutTime, 0);
}

// ---- Spinners ----

TEST_F(AnimationHelpersTest, SpinnersTurnByTheirSpeedTimesTheFrameTime)
{
    GameObject* top = GameObject::Create("Top");
    top->transform()->SetEulerAngles({0, 30, 0});
    top->AddComponent<Rotate>();
    GameObject* wheel = GameObject::Create("Wheel");
    auto* spin = wheel->AddComponent<Autorotate>();
    spin->rotationSpeed = {0, 0, 90};
    spin->localSpace = true;

    // Half a second in total. Rotate goes from 30 to 80 degrees about y, which is 100 degrees a
    // second by default; the wheel turns 90 times 0.5, or 45 degrees about z.
    Frames(5, 0.1f);

    EXPECT_NEAR(top->transform()->eulerAngles().y, 80, 1e-3f);
    EXPECT_NEAR(wheel->transform()->localEulerAngles().z, 45, 1e-3f);
    EXPECT_EQ(spin->Trans(), wheel->transform());
}

// ---- Line ----

TEST_F(AnimationHelpersTest, DrawLineDrawsTheFirstSegmentNumPointsOfTheCurveWithinZeroToAHundred)
{
    struct Case
    {
        int segmentNum;
        int drawn;
    };
    // The number of drawn points is held between 0 and 100: -5 draws none and 250 draws 100.
    const Case cases[] = {{100, 100}, {40, 40}, {-5, 0}, {250, 100}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.segmentNum);
        GameObject* start = GameObject::Create("Start");
        // The heights and depths of 99 are decoys. The line takes just x from the two transforms;
        // y comes from startPosY and endPosY, and z is 0.
        start->transform()->SetPosition({-10, 99, 99});
        GameObject* end = GameObject::Create("End");
        end->transform()->SetPosition({10, -99, 99});
        GameObject* go = GameObject::Create("Line");
        // The object stays inactive until the fields are set, so the component is first enabled
        // with its final values.
        go->SetActive(false);
        auto* renderer = go->AddComponent<Engine::LineRenderer>();
        auto* line = go->AddComponent<DrawLine>();
        line->startTrs = start->transform();
        line->endTrs = end->transform();
        line->startPosY = 1;
        line->endPosY = 3;
        line->controlPos1 = {-5, 8, 50};
        line->controlPos2 = {5, 8, -50};
        line->layerOrder = 7;
        line->_segmentNum = c.segmentNum;
        go->SetActive(true);
        Frames(1);

        EXPECT_EQ(renderer->sortingLayerID(), 7);
        ASSERT_EQ(renderer->positionCount(), c.drawn);
        // All 100 points are computed whatever the segment number; that number limits how many
        // reach the renderer.
        ASSERT_EQ(line->points3.size(), 100u);
        const Vector3 first =
            DrawLine::Bezier({-10, 1, 0}, line->controlPos1, line->controlPos2, {10, 3, 0}, 0.01f);
        EXPECT_EQ(line->points3.front().x, first.x) << "the first point is at t = 0.01";
        // The last point is at t = 1, where the curve meets the end point exactly, so no tolerance
        // is needed.
        EXPECT_EQ(line->points3.back().x, 10);
        EXPECT_EQ(line->points3.back().y, 3);
        for (int i = 0; i < c.drawn; ++i)
        {
            EXPECT_EQ(renderer->GetPosition(i).y, line->points3[static_cast<size_t>(i)].y);
            EXPECT_EQ(renderer->GetPosition(i).z, 0);
        }
        Engine::Object::Destroy(go);
        Frames(1);
    }
}

// At t = 0.5 the four points weigh 0.125, 0.375, 0.375 and 0.125. That gives x = 0.375 + 0.125 =
// 0.5 and y = 0.375 + 0.375 = 0.75. The result has z = 0 although every input has 5.
TEST_F(AnimationHelpersTest, BezierIsTheCubicInDoublePrecisionRoundedToFloat)
{
    const Vector3 p = DrawLine::Bezier({0, 0, 5}, {0, 1, 5}, {1, 1, 5}, {1, 0, 5}, 0.5f);
    EXPECT_EQ(p.x, 0.5f);
    EXPECT_EQ(p.y, 0.75f);
    EXPECT_EQ(p.z, 0);
}

// ---- Signal ----

TEST_F(AnimationHelpersTest, SignalSenderUpperCasesAsciiOnly)
{
    // The script has to be loaded first: it provides the calls table that the check reads back.
    LuaManager::Instance()->luaEnv->DoString(ShellTest::kSlotManagerScript);
    // The object's name is the signal. Digits and underscores pass through unchanged.
    GameObject::Create("door_left2")->AddComponent<SignalSender>()->SendToLua();
    // The name mixes ASCII letters with two-byte UTF-8 characters. Just t and r are raised;
    // changing single bytes of the others would break the encoding.
    GameObject::Create("t\xC3\xBCr_\xC3\x9F")->AddComponent<SignalSender>()->SendToLua();

    EXPECT_EQ(
        LuaManager::Instance()->luaEnv->DoString("return table.concat(calls, '|')").at(0).As<std::string>(),
        "true:DOOR_LEFT2|true:T\xC3\xBCR_\xC3\x9F");
}

}  // namespace UiTesting
