// Coin flights, the particle coin stream and tap effects: one scenario per row, each on a fresh
// player and a small rig, under the test clock.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "kestrel/engine/device/Touch.h"
#include "kestrel/engine/math/Random.h"
#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/object/SceneTypeRegistrar.h"
#include "kestrel/engine/object/Time.h"
#include "kestrel/engine/rendering/ParticleSystem.h"
#include "kestrel/platform/BezierPoint.h"
#include "kestrel/platform/BezierSpline.h"
#include "kestrel/platform/PlatformTypes.h"
#include "kestrel/ui/CoinCollectionController.h"
#include "kestrel/ui/FlyAnimation.h"
#include "kestrel/ui/FlyAnimationController.h"
#include "kestrel/ui/ScreenTapFX.h"
#include "kestrel/ui/UiTypes.h"
#include "support/EngineTest.h"
#include "ui/UiRig.h"

namespace UiTesting
{

using Engine::GameObject;
using Engine::Vector3;

// Gives at most six significant digits and drops trailing zeros, so a clock summed from float
// steps still prints as 0.55 and a whole log can be compared as exact text.
std::string Num(float value)
{
    // A float printed with %g needs little more than a dozen characters, as in -1.17549e-38, so
    // the text is not cut.
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

// Registers the component types that the scenarios add to their objects, and offers a loop that
// steps the game clock while a scenario writes its log.
class EffectsTableTest : public EngineTesting::EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        Engine::SceneTypeRegistrar scene;
        Platform::RegisterPlatformTypes(scene);
        KTOV_Lumen::Slot::RegisterUiTypes(scene);
        Engine::Random::InitState(7);
    }

    // Runs frames of `delta` until `until` seconds of game time; after each, `watch` may log.
    void RunUntil(float until, float delta, const std::function<void()>& watch)
    {
        // The limit is an absolute game time, not a duration. Half a frame of slack absorbs float
        // error: with steps of 0.05 up to 1.2, the loop goes on at 1.15 (1.175 is below 1.2) and
        // stops after 24 frames even if the sum came out as 1.1999999.
        while (Engine::Time::time() + delta / 2 < until)
        {
            Frames(1, delta);
            // The first call comes after the first frame, so a scenario that wants the state at
            // its start has to look for itself before it calls this.
            watch();
        }
    }
};

// A controller over a coin template whose flight takes half a second, a target and an arrive
// effect; every report and every launch goes into `log` with the game time it happened at.
struct CoinRig
{
    // The rig only points at the scene objects it makes and has no destructor that removes them,
    // so they stay in the scene when a rig leaves its block.
    FlyAnimationController* controller = nullptr;
    GameObject* effect = nullptr;
    GameObject* parent = nullptr;
    std::string log;
    // The effect's state at the last Watch. It starts as false because the constructor switches
    // the effect off, so the first Watch logs no change for it.
    bool effectShown = false;

    // Builds the scene objects first and then wires the controller to them. Nothing flies until a
    // scenario calls PlayFlyAnimation.
    explicit CoinRig(int insCount)
    {
        GameObject* start = GameObject::Create("Start");
        start->transform()->SetPosition({-300, 0, 0});
        GameObject* control = GameObject::Create("Control");
        control->transform()->SetPosition({0, 200, 0});
        // End is given no position, while Target stands at (300, 40, 9). A coin that lands at 300
        // 40 therefore shows that the controller's endTransform decides the landing point, not the
        // template's own endTrs.
        GameObject* end = GameObject::Create("End");
        GameObject* target = GameObject::Create("Target");
        // The z of 9 is there to be dropped: the first row expects the landed coin at z = 0.
        target->transform()->SetPosition({300, 40, 9});

        GameObject* coin = GameObject::Create("Coin");
        // The template stays inactive, so it does not fly itself, and Watch can take a child's
        // switch to active as a launch.
        coin->SetActive(false);
        auto* flight = coin->AddComponent<FlyAnimation>();
        flight->startTrs = start->transform();
        flight->controlTrs = control->transform();
        flight->endTrs = end->transform();
        flight->lifeTime = 0.5f;
        // Linear keeps the path free of easing; the times in the expected logs depend on lifeTime
        // alone.
        flight->ease = Platform::Ease::Linear;

        // The coins' parent starts without children, so its childCount later tells how many coins
        // were made, while coins taken from the pool add nothing to it.
        parent = GameObject::Create("Coins");
        effect = GameObject::Create("ArriveEffect");
        effect->SetActive(false);
        controller = GameObject::Create("Controller")->AddComponent<FlyAnimationController>();
        controller->flyObj = coin;
        controller->coin_FlyPartent = parent->transform();
        controller->endTransform = target->transform();
        controller->ArriveEffect = effect;
        controller->insCount = insCount;
        // The three callbacks keep a pointer to this rig. It must not be copied or moved, and it
        // must outlive its flights, which is why the scenarios run enough frames for coins in the
        // air to land before the rig leaves its scope.
        controller->OnFirstCoinArrive = [this] { Note("first"); };
        controller->OnEveryCoinArrive = [this] { Note("every"); };
        controller->OnLastCoinArrive = [this] { Note("last"); };
    }

    // Entries are added in the order in which they happen and each ends in a space, which the
    // expected strings include.
    void Note(const std::string& what) { log += what + "@" + Num(Engine::Time::time()) + " "; }

    // After a frame: launches (a coin made, or one that comes out of the pool) and the effect's
    // switches.
    void Watch()
    {
        Engine::Transform* coins = parent->transform();
        // New children get false, so a coin that is made and switched on since the last look
        // counts as a launch; entries of older children are kept. The index is the child's
        // position, so this relies on the coins keeping their order.
        shown.resize(static_cast<size_t>(coins->childCount()), false);
        for (int i = 0; i < coins->childCount(); ++i)
        {
            const bool active = coins->GetChild(i)->gameObject()->activeSelf();
            // Only the change from inactive to active is logged. A coin that stays in the air
            // gives one entry, not one for each frame.
            if (active && !shown[static_cast<size_t>(i)])
            {
                Note("launch");
            }
            // Storing the inactive state too lets a coin that went back to the pool count as a
            // launch when it comes out again.
            shown[static_cast<size_t>(i)] = active;
        }
        // The effect is compared in the same way, so it gives an entry only in the frame where it
        // was switched.
        if (effect->activeSelf() != effectShown)
        {
            effectShown = effect->activeSelf();
            Note(effectShown ? "effect-on" : "effect-off");
        }
    }

    std::vector<bool> shown;
};

// Each scenario returns its whole story as one string, so a wrong time, order, count or position
// fails in a single comparison that shows both texts.
TEST_F(EffectsTableTest, CoinsParticlesAndTaps)
{
    struct Row
    {
        const char* scenario;
        std::function<std::string()> run;
        const char* expect;
    };
    // The lambdas capture by reference and run in the loop at the end of this test, not while the
    // table is built.
    const std::vector<Row> rows = {
        {"insCount 3, genInterval 0.1",
         [&]
         {
             CoinRig rig(3);
             rig.controller->PlayFlyAnimation();
             // The first coin leaves inside PlayFlyAnimation, before a frame has passed. Without
             // this look its launch would be logged at 0.05 instead of 0.
             rig.Watch();
             // The limit lies past the effect's end at 0.95, so a late or repeated report would
             // still get into the log.
             RunUntil(1.2f, 0.05f, [&] { rig.Watch(); });
             // Each coin lands where the target stands, on the z = 0 plane; all three are pooled.
             const Vector3 landed = rig.parent->transform()->GetChild(2)->position();
             // After the log come the third coin's landing point, the size of the pool and the
             // number of coins made. 3 and 3 mean that the coins made are all back in the pool.
             return rig.log + "| " + Num(landed.x) + " " + Num(landed.y) + " " + Num(landed.z) + " " +
                    std::to_string(rig.controller->flyObjPool.size()) + " " +
                    std::to_string(rig.parent->transform()->childCount());
         },
         // Launches at 0, 0.1 and 0.2; a coin waits a frame, then flies for 0.5 s; the effect
         // goes 0.2 s after the last arrival (reports come before the frame's watch).
         "launch@0 launch@0.1 launch@0.2 first@0.55 every@0.55 effect-on@0.55 every@0.65 every@0.75 "
         "last@0.75 effect-off@0.95 | 300 40 0 3 3"},
        {"insCount 0; disable after 1 of 5; replay in flight",
         [&]
         {
             std::string out;
             {
                 CoinRig rig(0);
                 rig.controller->PlayFlyAnimation();
                 Frames(20, 0.05f);
                 // ClearLog ran before the row, so index 0 is this row's first warning; at()
                 // throws if there is none. Watch isn't called in this row, so the brackets hold
                 // arrival reports but no launches.
                 out += Messages(Engine::LogType::Warning).at(0) + " [" + rig.log + "] " +
                        std::to_string(rig.parent->transform()->childCount()) + " | ";
             }
             {
                 CoinRig rig(5);
                 rig.controller->PlayFlyAnimation();
                 Frames(1, 0.05f);
                 // One coin is in the air and four are still to come. The disable stops the
                 // launches but not the flight: the coin still reports first and every, at 1 +
                 // 0.55 = 1.55, and no last follows because the set is never complete.
                 rig.controller->SetEnabled(false);
                 Frames(30, 0.05f);
                 out += "[" + rig.log + "] " + std::to_string(rig.parent->transform()->childCount()) + " | ";
             }
             {
                 // Both coins of the first play are in the air when the second play starts.
                 CoinRig rig(2);
                 int lasts = 0;
                 // Replaces the rig's own callback with a numbered one, so the log tells which of
                 // the two plays has ended.
                 rig.controller->OnLastCoinArrive = [&] { rig.Note("last" + std::to_string(++lasts)); };
                 rig.controller->PlayFlyAnimation();
                 // Four frames are 0.2 s, so the coins launched at 0 and 0.1 are both under way
                 // and the pool is still empty.
                 Frames(4, 0.05f);
                 // The second play must make coins of its own, hence 4 children at the end. The
                 // plays also count apart: from a start at 2.55 the first ends at 3.2, and the
                 // second, begun at 2.75, ends at 3.4.
                 rig.controller->PlayFlyAnimation();
                 Frames(30, 0.05f);
                 out += "[" + rig.log + "] " + std::to_string(rig.parent->transform()->childCount());
             }
             return out;
         },
         // The game clock runs on across the three (1 s, then 1.55 s).
         "FlyAnimationController [Controller]: insCount is 0, no coin to fly. [] 0 | "
         "[first@1.55 every@1.55 ] 1 | "
         "[first@3.1 every@3.1 every@3.2 last1@3.2 first@3.3 every@3.3 every@3.4 last2@3.4 ] 4"},
        {"emission 1 s, lifetime 0.8-1.2; Play again while playing",
         [&]
         {
             GameObject* go = GameObject::Create("Stream");
             // The object stays inactive until the fields are set, so the controller wakes with
             // its effects and lifetimes in place.
             go->SetActive(false);
             auto* stream = go->AddComponent<KTOV_Lumen::Slot::CoinCollectionController>();
             auto* main = GameObject::Create("Main")->AddComponent<Engine::ParticleSystem>();
             auto* source = GameObject::Create("Source")->AddComponent<Engine::ParticleSystem>();
             auto* sink = GameObject::Create("Sink")->AddComponent<Engine::ParticleSystem>();
             main->startLifetimeConstantMin = 0.8f;
             main->startLifetimeConstantMax = 1.2f;
             stream->m_MainEffect = main;
             stream->m_StartPointEffects = {source};
             stream->m_EndPointEffects = {sink};
             go->SetActive(true);
             std::string log;
             // One digit each for the main, source and sink emission: 110 while coins leave the
             // start, 001 while they arrive at the end.
             auto emission = [&]
             {
                 return std::to_string(main->emissionEnabled) + std::to_string(source->emissionEnabled) +
                        std::to_string(sink->emissionEnabled);
             };
             log += emission() + " ";
             stream->OnFirstCoinArrive = [&] { log += "first@" + Num(stream->m_PlayingTime) + " "; };
             stream->OnLastCoinArrive = [&] { log += "last@" + Num(stream->m_PlayingTime) + " "; };
             stream->Play();
             log += emission() + " ";
             // Starts from the state after Play, so the loop logs changes only.
             std::string seen = emission();
             // The clock moves in steps of 0.25. The first arrival shows at 1, the first step not
             // below the shortest lifetime of 0.8; the last shows at 2.25, the first not below 1 s
             // of emission plus the longest lifetime of 1.2.
             for (int i = 0; i < 12; ++i)
             {
                 Frames(1, 0.25f);
                 if (i == 2)
                 {
                     stream->Play();  // changes nothing: the clock goes on
                 }
                 if (emission() != seen)
                 {
                     seen = emission();
                     log += seen + "@" + Num(stream->m_PlayingTime) + " ";
                 }
             }
             return log + std::to_string(stream->m_IsPlaying);
         },
         // The threshold frame's playing time is the one before its step.
         "000 110 first@1 001@1.25 last@2.25 000@2.5 0"},
        {"inner points: one lerps to exactly 0 in x, one extrapolates",
         [&]
         {
             GameObject* go = GameObject::Create("Stream");
             go->SetActive(false);
             auto* stream = go->AddComponent<KTOV_Lumen::Slot::CoinCollectionController>();
             GameObject* splineObject = GameObject::Create("Spline");
             auto* spline = splineObject->AddComponent<Platform::Bezier::BezierSpline>();
             // Makes a point as a child of the spline object, where Refresh picks it up, and gives
             // it a world position.
             auto point = [&](const char* name, Vector3 at)
             {
                 GameObject* p = GameObject::Create(name);
                 p->transform()->SetParent(splineObject->transform(), false);
                 p->transform()->SetPosition(at);
                 return p->AddComponent<Platform::Bezier::BezierPoint>();
             };
             // The four points have different z values, so the result shows that each keeps its
             // own z while x and y move.
             auto* first = point("P0", {0, 0, 5});
             auto* zeroX = point("P1", {7, 7, 1});
             auto* beyond = point("P2", {3, 3, 2});
             auto* last = point("P3", {0, 0, 6});
             spline->Refresh();
             stream->m_Spine = spline;
             stream->m_BezierPoints = {first, zeroX, beyond, last};
             // The ratios run from the start (-100, 50) to the end (100, 80). P1 gets y = 50 + 0.5
             // * 30 = 65 and an x of exactly 0, which leaves its old 7 in place. P2 gets x = -100
             // + 1.5 * 200 = 200 and y = 50 - 30 = 20. The outer points go to the ends whatever
             // their ratios say.
             stream->m_BezierPointRatios = {{0, 0}, {0.5f, 0.5f}, {1.5f, -1}, {0, 0}};
             auto* main = GameObject::Create("Main")->AddComponent<Engine::ParticleSystem>();
             auto* sink = GameObject::Create("Sink")->AddComponent<Engine::ParticleSystem>();
             stream->m_MainEffect = main;
             stream->m_EndPointEffects = {sink};
             go->SetActive(true);
             GameObject* end = GameObject::Create("End");
             end->transform()->SetPosition({100, 80, 40});
             // The z values 99 and 40 turn up nowhere in the result: the particle systems take the
             // z of the first and last point instead, 5 and 6.
             stream->SetPoints({-100, 50, 99}, end->transform());
             auto at = [](const Engine::Component* c)
             {
                 const Vector3 p = c->transform()->position();
                 return Num(p.x) + "," + Num(p.y) + "," + Num(p.z);
             };
             // The spline's curve starts and ends on the moved points and its handles follow.
             const Vector3 mid = spline->GetPoint(0.5f);
             // The middle fits handles of a sixth of the distance between a point's neighbours: x
             // = 103.5 + 3/8 * (300/6 - 93/6) = 116.4375, printed with six digits, and y = 42.5 +
             // 3/8 * (-30/6 - 15/6) = 39.6875.
             return at(first) + " " + at(zeroX) + " " + at(beyond) + " " + at(last) + " | " + at(main) + " " +
                    at(sink) + " | " + Num(spline->GetPoint(1).x) + " " + Num(mid.x) + "," + Num(mid.y);
         },
         // Handles never built would put the middle half-way between P1 and P2 (103.5, 42.5).
         "-100,50,5 7,65,1 200,20,2 100,80,6 | -100,50,5 100,80,6 | 100 116.438,39.6875"},
        {"sixth tap while five live; a finger held still",
         [&]
         {
             GameObject* canvas = MakeCanvas();
             GameObject* container = MakeRect("Container", canvas, 0, 0, 100, 100);
             GameObject* tap = MakeRect("Tap", canvas, 0, 0, 10, 10);
             tap->SetActive(false);
             GameObject* slide = MakeRect("Slide", canvas, 0, 0, 10, 10);
             GameObject* host = GameObject::Create("Taps");
             host->SetActive(false);
             auto* fx = host->AddComponent<KTOV_Lumen::Slot::ScreenTapFX::ScreenTapFX>();
             fx->tapFx = tap;
             fx->slideFx = slide;
             // The whole row takes less than 2 s, so no tap effect runs out by itself and the
             // sixth tap has to reuse one.
             fx->tapFxLifeTime = 10;
             fx->fxContainer = dynamic_cast<Engine::RectTransform*>(container->transform());
             host->SetActive(true);
             // Feeds one touch event and runs one frame, so each phase is handled before the next
             // arrives.
             auto touch = [&](Engine::TouchPhase phase, float x, float y)
             {
                 player().AddTouches({Engine::Touch{0, {x, y}, {}, phase, 1}});
                 Frames(1, 0.1f);
             };
             Engine::Transform* box = container->transform();
             auto made = [&]
             {
                 std::string names;
                 for (int i = 0; i < box->childCount(); ++i)
                 {
                     GameObject* child = box->GetChild(i)->gameObject();
                     // Lists only children whose name starts with fx_, each with + or - for active
                     // and its x, in child order. The slide copy is left out.
                     if (child->name().rfind("fx_", 0) == 0)
                     {
                         const Engine::Vector2 a =
                             dynamic_cast<Engine::RectTransform*>(child->transform())->anchoredPosition();
                         names += child->name() + (child->activeSelf() ? "+" : "-") + Num(a.x) + " ";
                     }
                 }
                 return names;
             };
             // The taps land at x = 0, 10, 20, 30 and 40, so the x after a name tells which tap an
             // effect belongs to.
             for (int i = 0; i < 5; ++i)
             {
                 touch(Engine::TouchPhase::Began, 10.0f * static_cast<float>(i), 0);
                 touch(Engine::TouchPhase::Ended, 0, 0);
             }
             touch(Engine::TouchPhase::Began, 77, 0);
             std::string out = made() + "| ";
             GameObject* slideCopy = nullptr;
             for (int i = 0; i < box->childCount(); ++i)
             {
                 // The slide copy is found by exclusion, as the child that is neither called Tap
                 // nor starts with fx_.
                 if (box->GetChild(i)->gameObject()->name() != "Tap" &&
                     box->GetChild(i)->gameObject()->name().rfind("fx_", 0) != 0)
                 {
                     slideCopy = box->GetChild(i)->gameObject();
                 }
             }
             out += std::to_string(slideCopy->activeSelf()) + " ";
             touch(Engine::TouchPhase::Moved, 88, 0);
             const float followed =
                 dynamic_cast<Engine::RectTransform*>(slideCopy->transform())->anchoredPosition().x;
             // The flag and the position are joined without a space: 188 in the expected text is 1
             // followed by x = 88.
             out += std::to_string(slideCopy->activeSelf()) + Num(followed) + " ";
             // A finger that rests hides the slide effect. The next move shows it again and counts
             // as a fresh tap, which takes fx_2, the oldest since fx_1 was reused.
             touch(Engine::TouchPhase::Stationary, 88, 0);
             out += std::to_string(slideCopy->activeSelf()) + " ";
             touch(Engine::TouchPhase::Moved, 55, 0);
             out += std::to_string(slideCopy->activeSelf()) + " | " + made();
             return out;
         },
         // fx_1 was the oldest; after the still finger, moving plays a new tap: fx_2 is reused.
         "fx_1+77 fx_2+10 fx_3+20 fx_4+30 fx_5+40 | 1 188 0 1 | fx_1+77 fx_2+55 fx_3+20 fx_4+30 fx_5+40 "},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.scenario);
        // Each row starts in a restarted player with an empty log and the same seed, so its times
        // and messages don't depend on the rows before it.
        RestartPlayer();
        ClearLog();
        Engine::Random::InitState(7);
        EXPECT_EQ(row.run(), row.expect);
    }
}

}  // namespace UiTesting
