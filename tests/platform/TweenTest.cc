// The tweening stand-in under the test clock: end values and eases, delays, loops and yoyo,
// callbacks in order, kill with and without completing, sequences (append, join, insert,
// callbacks) killed half-way, time scales and unscaled time, and destroyed targets.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kestrel/engine/math/AnimationCurve.h"
#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/object/Time.h"
#include "kestrel/platform/Sequence.h"
#include "kestrel/platform/TweenManager.h"
#include "kestrel/platform/TweenShortcuts.h"
#include "kestrel/platform/Tweener.h"
#include "support/EngineTest.h"

namespace
{

using Platform::Ease;
using Platform::Tweener;
using Platform::TweenManager;

// Plays tweens against a clock that moves just when a test calls Frames(count, seconds), so
// positions can be worked out by hand. A test builds a tween or sequence, steps some frames, then
// checks the driven floats, the log its callbacks wrote to events, and often TweenManager's active
// count. GoogleTest makes a new fixture for each test, so value starts at 0 and events empty.
class TweenTest : public EngineTesting::EngineTest
{
protected:
    std::shared_ptr<Tweener<float>> FloatTo(float end, float duration)
    {
        // Getter and setter both go through this->value, so a test can change value after building
        // the tween and still affect where it starts. The lambdas hold the fixture's address and
        // must not run after it is gone.
        return Tweener<float>::To([this] { return value; }, [this](const float& v) { value = v; }, end,
                                  duration);
    }

    float value = 0;
    std::vector<std::string> events;
};

TEST_F(TweenTest, EasesStartAtZeroAndEndAtOne)
{
    for (Ease ease : {Ease::Linear, Ease::InSine, Ease::OutSine, Ease::InOutSine, Ease::InQuad, Ease::OutQuad,
                      Ease::InOutQuad, Ease::InCubic, Ease::OutCubic, Ease::InOutCubic, Ease::InBack,
                      Ease::OutBack, Ease::InOutBack, Ease::OutBounce})
    {
        // The end points are compared with a small tolerance because the curved eases reach them
        // through float arithmetic. The ease's number is printed to tell which one failed.
        EXPECT_NEAR(Platform::Evaluate(ease, 0), 0, 1e-6f) << static_cast<int>(ease);
        EXPECT_NEAR(Platform::Evaluate(ease, 1), 1, 1e-5f) << static_cast<int>(ease);
    }
    EXPECT_FLOAT_EQ(Platform::Evaluate(Ease::Linear, 0.25f), 0.25f);
    // Decelerating square: 1 - (1 - 0.5)^2 = 0.75.
    EXPECT_FLOAT_EQ(Platform::Evaluate(Ease::OutQuad, 0.5f), 0.75f);
    // The back eases overshoot, so a tween using one passes its end value before settling on it.
    EXPECT_GT(Platform::Evaluate(Ease::OutBack, 0.8f), 1.0f);
}

TEST_F(TweenTest, TweenReachesItsEndAfterItsDelayWithCallbacksInOrder)
{
    auto tween = FloatTo(10, 1);
    tween->SetEase(Ease::Linear)->SetDelay(0.5f);
    tween->OnStart([this] { events.push_back("start " + std::to_string(static_cast<int>(value))); })
        ->OnComplete([this] { events.push_back("complete"); })
        ->OnKill([this] { events.push_back("kill"); });
    // Set after the tween is built but before its delay is over: the start value is read when the
    // tween starts, hence "start 2" and not "start 0" below.
    value = 2;
    Frames(1, 0.25f);  // still in the delay
    EXPECT_EQ(value, 2);
    EXPECT_TRUE(events.empty());
    Frames(3, 0.25f);  // 0.5 s past the delay: halfway from the value at start
    // Four frames make 1 s, less the 0.5 s delay leaves half of the duration: 2 + (10 - 2) * 0.5 =
    // 6.
    EXPECT_FLOAT_EQ(value, 6);
    Frames(2, 0.25f);
    EXPECT_EQ(value, 10);
    // Delay and duration end together at 1.5 s. Completion kills the tween by default, so the kill
    // callback follows the complete callback in the same run.
    EXPECT_EQ(events, (std::vector<std::string>{"start 2", "complete", "kill"}));
    EXPECT_FALSE(tween->IsActive());
    // The shared pointer keeps the finished tween readable after the manager has let go of it.
    EXPECT_TRUE(tween->IsComplete());
    EXPECT_EQ(TweenManager::ActiveCount(), 0);
}

TEST_F(TweenTest, LoopsRestartOrGoBackAndForth)
{
    auto restart = FloatTo(4, 1);
    restart->SetEase(Ease::Linear)->SetLoops(2);
    float yoyoValue = 0;
    auto yoyo = Tweener<float>::To([&] { return yoyoValue; }, [&](const float& v) { yoyoValue = v; }, 4, 1);
    yoyo->SetEase(Ease::Linear)->SetLoops(2, Platform::LoopType::Yoyo);
    Frames(3, 0.5f);  // 1.5 s: the second loop halfway
    // Halfway through the second loop both kinds stand at 2, whichever way they move; the next
    // frame tells them apart.
    EXPECT_FLOAT_EQ(value, 2);
    EXPECT_FLOAT_EQ(yoyoValue, 2);
    Frames(1, 0.4f);
    // At 1.9 s the second loop is 0.9 done: the restarted tween is at 4 * 0.9 = 3.6, the yoyo on
    // its way back at 4 * (1 - 0.9) = 0.4.
    EXPECT_FLOAT_EQ(value, 3.6f);
    EXPECT_NEAR(yoyoValue, 0.4f, 1e-5f);
    Frames(1, 0.5f);
    // 2.4 s is past both loops. An even number of yoyo loops ends on the start value, so 0 is its
    // proper end.
    EXPECT_EQ(value, 4);
    EXPECT_EQ(yoyoValue, 0);
    EXPECT_EQ(TweenManager::ActiveCount(), 0);
}

TEST_F(TweenTest, KillStopsWhereItIsUnlessAskedToComplete)
{
    auto stopped = FloatTo(10, 1);
    stopped->SetEase(Ease::Linear)->OnComplete([this] { events.push_back("stopped complete"); });
    float other = 0;
    auto completed = Tweener<float>::To([&] { return other; }, [&](const float& v) { other = v; }, 5, 1);
    completed->OnComplete([this] { events.push_back("completed complete"); });
    Frames(1, 0.5f);
    // A plain kill leaves the value where the last frame put it, 10 * 0.5 = 5, and skips
    // OnComplete. Kill(true) first moves to the end value and runs OnComplete. The frames after
    // that show that neither tween moves again.
    stopped->Kill();
    completed->Kill(true);
    Frames(3, 0.5f);
    EXPECT_FLOAT_EQ(value, 5);
    EXPECT_EQ(other, 5);
    EXPECT_EQ(events, std::vector<std::string>{"completed complete"});
    // Killing again does nothing.
    EXPECT_NO_THROW(stopped->Kill(true));
    // Asking a dead tween to complete must not run its callback late.
    EXPECT_EQ(events.size(), 1u);
}

TEST_F(TweenTest, KeptTweenPausesAtItsEndAndIsReusedWithNewValues)
{
    auto tween = FloatTo(10, 1);
    // Without auto-kill the tween stays registered when it ends, which is what allows new values
    // to be given to it below.
    tween->SetEase(Ease::Linear)->SetAutoKill(false);
    tween->OnComplete([this] { events.push_back("complete " + std::to_string(static_cast<int>(value))); })
        ->OnKill([this] { events.push_back("kill"); });
    Frames(5, 0.25f);
    EXPECT_EQ(value, 10);
    // 1.25 s have passed for a 1 s tween: still active, but paused at the end.
    EXPECT_TRUE(tween->IsActive());
    EXPECT_FALSE(tween->IsPlaying());
    tween->Play();
    Frames(1, 0.25f);
    EXPECT_EQ(events, (std::vector<std::string>{"complete 10"})) << "a completed tween stays put";

    // New values rewind it; a jump keeps the values and continues from there.
    tween->ChangeValues(20, 40, 2);
    tween->Play();
    // 0.5 s of the new 2 s is a quarter of the way: 20 + 20 * 0.25 = 25.
    Frames(2, 0.25f);
    EXPECT_FLOAT_EQ(value, 25);
    const float reached = tween->Elapsed();
    // Without a duration argument the 2 s are kept. The change rewinds the tween, so the elapsed
    // time is saved beforehand and handed to Goto, whose true lets it play on: 120 + 20 * 0.25 =
    // 125 at once, without waiting for a frame.
    tween->ChangeValues(120, 140);
    tween->Goto(reached, true);
    EXPECT_FLOAT_EQ(value, 125);
    Frames(6, 0.25f);
    EXPECT_EQ(value, 140);
    EXPECT_EQ(tween->Duration(), 2);

    // A new start value and a restart: from there to the end kept.
    value = 3;
    tween->ChangeStartValue(0);
    tween->Restart();
    // Restart writes the changed start value right away, over the 3 set by hand. One second of two
    // then gives 0 + 140 * 0.5 = 70.
    EXPECT_EQ(value, 0);
    Frames(4, 0.25f);
    EXPECT_FLOAT_EQ(value, 70);
    tween->Kill();
    EXPECT_FALSE(tween->IsActive());
    // The callbacks outlive the value changes: one completion for each run that reached its end,
    // and none for the last run, killed halfway.
    EXPECT_EQ(events, (std::vector<std::string>{"complete 10", "complete 140", "kill"}));
    EXPECT_EQ(TweenManager::ActiveCount(), 0);
}

TEST_F(TweenTest, AuthoredCurveEases)
{
    // Up to 1 at half time, then back to 0: the value returns to its start before the end.
    auto tween = FloatTo(8, 1);
    // The keys have zero slopes, so the curve at 0.75 lies halfway between 1 and 0 and the value
    // is 8 * 0.5 = 4.
    tween->SetEase(Engine::AnimationCurve({{0, 0, 0, 0}, {0.5f, 1, 0, 0}, {1, 0, 0, 0}}));
    Frames(1, 0.5f);
    EXPECT_FLOAT_EQ(value, 8);
    Frames(1, 0.25f);
    EXPECT_FLOAT_EQ(value, 4);
    Frames(1, 0.25f);
    // The curve itself gives 0 at time 1, so this 8 comes from the end value being written on
    // completion, not from the curve.
    EXPECT_EQ(value, 8) << "the last frame lands on the end value";
}

TEST_F(TweenTest, SequenceAppendsJoinsInsertsAndRunsCallbacks)
{
    float a = 0;
    float b = 0;
    float c = 0;
    auto seq = Platform::Sequence::Create();
    auto ta = Tweener<float>::To([&] { return a; }, [&](const float& v) { a = v; }, 1, 1);
    auto tb = Tweener<float>::To([&] { return b; }, [&](const float& v) { b = v; }, 1, 1);
    auto tc = Tweener<float>::To([&] { return c; }, [&](const float& v) { c = v; }, 1, 0.5f);
    for (auto t : {ta, tb, tc})
    {
        t->SetEase(Ease::Linear);
    }
    // Layout in time: a runs from 0 to 1, the callback sits at 1, b runs from 1 to 2. Join starts
    // c together with the last appended tween, at 1, while InsertCallback takes an absolute time.
    // Callbacks add no length, so the whole is 2 s.
    seq->Append(ta)->AppendCallback([&] { events.push_back("after a " + std::to_string(a)); })->Append(tb);
    seq->Join(tc)->InsertCallback(0.5f, [&] { events.push_back("half"); });
    seq->OnComplete([&] { events.push_back("done"); });
    EXPECT_FLOAT_EQ(seq->Duration(), 2);

    Frames(3, 0.5f);  // 1.5 s: a done, b and c halfway along (c over 0.5 s: done)
    EXPECT_EQ(a, 1);
    EXPECT_FLOAT_EQ(b, 0.5f);
    EXPECT_EQ(c, 1);
    // Callbacks run in order of time, not of adding, and the one behind a sees a already at its
    // end value.
    EXPECT_EQ(events, (std::vector<std::string>{"half", "after a 1.000000"}));
    Frames(1, 0.5f);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(events.back(), "done");
    EXPECT_EQ(TweenManager::ActiveCount(), 0);
}

TEST_F(TweenTest, SequenceKilledHalfWayStopsEverythingInIt)
{
    float a = 0;
    float b = 0;
    auto seq = Platform::Sequence::Create();
    // No handle to the inner tweens is kept, so the kill below reaches them through the sequence
    // alone.
    seq->Append(
           Tweener<float>::To([&] { return a; }, [&](const float& v) { a = v; }, 1, 1)->SetEase(Ease::Linear))
        ->Append(Tweener<float>::To([&] { return b; }, [&](const float& v) { b = v; }, 1, 1)
                     ->SetEase(Ease::Linear))
        ->AppendCallback([&] { events.push_back("end callback"); });
    seq->OnComplete([&] { events.push_back("complete"); });
    Frames(3, 0.5f);
    seq->Kill();
    Frames(4, 0.5f);
    EXPECT_EQ(a, 1);
    EXPECT_FLOAT_EQ(b, 0.5f);
    // The kill comes at 1.5 s, before the callback at 2 s, and neither that callback nor
    // OnComplete may still run.
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(TweenManager::ActiveCount(), 0);

    // With complete, the rest plays out at once.
    float c = 0;
    auto other = Platform::Sequence::Create();
    other->Append(Tweener<float>::To([&] { return c; }, [&](const float& v) { c = v; }, 3, 1))
        ->AppendCallback([&] { events.push_back("end callback"); });
    Frames(1, 0.25f);
    // Completing from 0.25 s moves the tween to its end and runs the callback behind it once.
    other->Kill(true);
    EXPECT_EQ(c, 3);
    EXPECT_EQ(events, std::vector<std::string>{"end callback"});
}

TEST_F(TweenTest, TimeScalesAndUnscaledTime)
{
    auto scaled = FloatTo(1, 1);
    scaled->SetEase(Ease::Linear);
    float unscaledValue = 0;
    auto unscaled =
        Tweener<float>::To([&] { return unscaledValue; }, [&](const float& v) { unscaledValue = v; }, 1, 1);
    unscaled->SetEase(Ease::Linear)->SetUpdate(true);
    Engine::Time::SetTimeScale(0.5f);
    Frames(1, 0.5f);
    // The engine scale halves the 0.5 s frame for the first tween; SetUpdate(true) makes the
    // second ignore it.
    EXPECT_FLOAT_EQ(value, 0.25f);
    EXPECT_FLOAT_EQ(unscaledValue, 0.5f);
    // The package's own scale applies to both.
    TweenManager::SetTimeScale(2);
    Frames(1, 0.25f);
    // Scaled: 0.25 + 0.25 * 0.5 * 2 = 0.5. Unscaled: 0.5 + 0.25 * 2 = 1.
    EXPECT_FLOAT_EQ(value, 0.5f);
    EXPECT_FLOAT_EQ(unscaledValue, 1);
}

TEST_F(TweenTest, DestroyedTargetEndsTheTweenQuietly)
{
    Engine::Transform* t = Engine::GameObject::Create("Moving")->transform();
    auto tween = Platform::TweenShortcuts::DOMove(*t, {10, 0, 0}, 1);
    tween->OnComplete([&] { events.push_back("complete"); })->OnKill([&] { events.push_back("kill"); });
    tween->OnUpdate([&] { events.push_back("update"); });
    Frames(1, 0.25f);
    // Destroyed at the end of the next frame, which the tween still plays.
    Engine::Object::Destroy(t->gameObject());
    Frames(4, 0.25f);
    // One update before Destroy and one in the frame that still plays; after that neither complete
    // nor kill is reported.
    EXPECT_EQ(events, (std::vector<std::string>{"update", "update"}));
    EXPECT_FALSE(tween->IsActive());
    // Completing now would write to the destroyed transform, so the call must do nothing.
    EXPECT_NO_THROW(tween->Kill(true));
    EXPECT_EQ(events.size(), 2u);
}

TEST_F(TweenTest, PunchAndShakeEndOnTheStartValue)
{
    Engine::Transform* t = Engine::GameObject::Create("Fx")->transform();
    t->SetLocalScale({1, 1, 1});
    t->SetPosition({2, 0, 0});
    auto punch = Platform::TweenShortcuts::DOPunchPosition(*t, {1, 0, 0}, 1, 4, 1);
    auto shake = Platform::TweenShortcuts::DOShakeScale(*t, 1, {0.5f, 0.5f, 0}, 10, 90, true);
    Frames(1, 0.125f);
    EXPECT_NE(t->position().x, 2);
    EXPECT_NE(t->localScale(), (Engine::Vector3{1, 1, 1}));
    // Nine frames of 0.125 s pass the 1 s duration, so both effects have put back the values they
    // found at the start.
    Frames(8, 0.125f);
    EXPECT_EQ(t->position(), (Engine::Vector3{2, 0, 0}));
    EXPECT_EQ(t->localScale(), (Engine::Vector3{1, 1, 1}));
}

TEST_F(TweenTest, CallbackThatThrowsIsLoggedAndOthersGoOn)
{
    auto bad = FloatTo(1, 0.1f);
    bad->OnComplete([] { throw std::runtime_error("boom"); });
    float other = 0;
    // The returned pointer is dropped: the manager itself keeps a running tween alive. It is
    // created after the throwing one, whose error must not cut the update short.
    Tweener<float>::To([&] { return other; }, [&](const float& v) { other = v; }, 1, 0.1f);
    Frames(1, 0.5f);
    EXPECT_EQ(other, 1);
    EXPECT_EQ(Entries(Engine::LogType::Exception).size(), 1u);
}

}  // namespace
