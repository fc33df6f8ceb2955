// The linear mover, particles on a spline and their velocity lock and sorting, the eased spline
// walker, the tap effects' limits and the wheel needle, each as a table under the test clock.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "kestrel/engine/device/Touch.h"
#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/object/SceneTypeRegistrar.h"
#include "kestrel/engine/physics/BoxCollider.h"
#include "kestrel/engine/physics/PhysicsEvents.h"
#include "kestrel/engine/rendering/ParticleSystem.h"
#include "kestrel/engine/rendering/ParticleSystemRenderer.h"
#include "kestrel/engine/ui/Canvas.h"
#include "kestrel/platform/BezierPoint.h"
#include "kestrel/platform/BezierSpline.h"
#include "kestrel/platform/PlatformTypes.h"
#include "kestrel/ui/BezierWalkerWithTimeExtended.h"
#include "kestrel/ui/FlyingHandler.h"
#include "kestrel/ui/ParticleConstrainer.h"
#include "kestrel/ui/ParticleSystemSortingOrder.h"
#include "kestrel/ui/ParticlesFollower.h"
#include "kestrel/ui/ScreenTapFX.h"
#include "kestrel/ui/SlotNeedle.h"
#include "kestrel/ui/UiTypes.h"
#include "support/EngineTest.h"
#include "ui/UiRig.h"

namespace UiTesting
{

using Engine::GameObject;
using Engine::Particle;
using Engine::Vector3;

namespace
{

// Six significant digits hide float noise, so 50.688 prints as such. The unnamed namespace gives
// this helper internal linkage, which keeps it apart from the function of the same name in another
// test file of this namespace.
std::string Num(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

// A two-point spline along x from 0 to 100: its handles at thirds make x = 100 t.
Platform::Bezier::BezierSpline* LineSpline()
{
    // The spline object keeps the place where it was created, and the points get world positions
    // below.
    GameObject* go = GameObject::Create("Spline");
    auto* spline = go->AddComponent<Platform::Bezier::BezierSpline>();
    for (float x : {0.0f, 100.0f})
    {
        GameObject* p = GameObject::Create("P");
        p->transform()->SetParent(go->transform(), false);
        p->transform()->SetPosition({x, 0, 0});
        p->AddComponent<Platform::Bezier::BezierPoint>();
    }
    // The points are collected before the handles are built from them. With handles left on their
    // points, t = 0.25 would give x = 15.625 instead of 25, and the simple numbers in the tables
    // would not hold.
    spline->Refresh();
    spline->AutoConstructSpline();
    return spline;
}

// Reads the particles back from the system and prints their x, in the order in which the system
// holds them.
std::string Xs(const Engine::ParticleSystem& ps)
{
    // The buffer is sized from the live count, so GetParticles has room for them all; a system
    // without particles gives an empty string.
    std::vector<Particle> read(static_cast<size_t>(ps.particleCount()));
    ps.GetParticles(read.data(), static_cast<int>(read.size()));
    std::string out;
    for (const Particle& p : read)
    {
        out += Num(p.position.x) + " ";
    }
    return out;
}

}  // namespace

// Holds what the tables of this file share: registered component types, the row layout and the
// loop that runs it.
class EffectsTest : public EngineTesting::EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        Engine::SceneTypeRegistrar scene;
        Platform::RegisterPlatformTypes(scene);
        KTOV_Lumen::Slot::RegisterUiTypes(scene);
    }

    struct Row
    {
        const char* scenario;
        std::function<std::string()> run;
        const char* expect;
    };

    // The restart and the cleared log come before each row, so objects and messages of one row
    // can't reach the next. The helpers that tests define outside the table are called only from
    // inside a row, after its restart.
    void RunRows(const std::vector<Row>& rows)
    {
        for (const Row& row : rows)
        {
            SCOPED_TRACE(row.scenario);
            RestartPlayer();
            ClearLog();
            EXPECT_EQ(row.run(), row.expect);
        }
    }
};

TEST_F(EffectsTest, FlyingHandlerMovesByItsOwnStepsAndCallsBackOnce)
{
    // A frame with a large delta first: the handler must not use the engine's clock.
    auto fly = [&](float interval, std::vector<float> ticks, bool resetAfter)
    {
        Frames(1, 0.5f);
        GameObject* effect = GameObject::Create("Effect");
        KTOV_Lumen::Slot::FlyingHandler handler(interval);
        // Counts the callbacks, and each step prints the count beside the position, so a second
        // call shows at the step that made it.
        int calls = 0;
        handler.SetCallback([&] { ++calls; });
        handler.SetFlyingInfo(effect, {0, 10, 0}, {100, 10, 0});
        // Adds a word to the output only when the handler gives back a different object, so the
        // expected strings can leave it out.
        std::string out = handler.GetEffectInstance() == effect ? "" : "lost ";
        auto step = [&](float dt)
        {
            // Time reaches the handler only through Tick here; no engine frame runs between the
            // steps.
            handler.Tick(dt);
            out += Num(effect->transform()->localPosition().x) + ":" + std::to_string(calls) + " ";
        };
        for (float dt : ticks)
        {
            step(dt);
        }
        if (resetAfter)
        {
            // The same steps run again on the same handler without new flying info or a new
            // callback, so the second half shows that both survive the reset.
            handler.ResetTimer();
            out += "| ";
            for (float dt : ticks)
            {
                step(dt);
            }
        }
        return out;
    };
    RunRows({
        // The step that uses up exactly what remains ends the flight and calls back.
        {"interval 1 in steps of 0.25, 0.75, 0.5",
         [&] {
             // 0.25 + 0.75 is exactly 1, so the second step lands on the end and calls back. The
             // third finds the flight over: x stays at 100 and the count at 1.
             return fly(1, {0.25f, 0.75f, 0.5f}, false);
         },
         "25:0 100:1 100:1 "},
        {"one step past the end", [&] { return fly(1, {3}, false); }, "100:1 "},
        {"interval 0",
         [&] {
             // With no time to fly, the first step goes straight to the end and calls back; the
             // second adds no call.
             return fly(0, {0.1f, 0.1f}, false);
         },
         "100:1 100:1 "},
        {"interval below 0", [&] { return fly(-2, {0.1f}, false); }, "100:1 "},
        {"ResetTimer flies again",
         [&] {
             // The count goes on from 1 to 2 because the counter belongs to the test. After the
             // reset x is back at 50 half-way through the interval.
             return fly(0.5f, {0.25f, 0.25f}, true);
         },
         "50:0 100:1 | 50:1 100:2 "},
    });
}

TEST_F(EffectsTest, ParticlesFollowTheSplineAndKeepTheirLocks)
{
    // Builds a particle system that follows the 0 to 100 line, hands it the particles and runs one
    // frame, in which the follower places them.
    auto follower =
        [&](Engine::ParticleSystemSimulationSpace space, Vector3 at, int max, std::vector<Particle> particles)
    {
        GameObject* go = GameObject::Create("Follower");
        go->transform()->SetPosition(at);
        auto* ps = go->AddComponent<Engine::ParticleSystem>();
        ps->simulationSpace = space;
        // The maximum is set before the particles are handed over and before the follower's first
        // frame, so a later rise is a real change for the follower.
        ps->maxParticles = max;
        go->AddComponent<KTOV_Lumen::Slot::ParticlesFollower>()->spline = LineSpline();
        ps->SetParticles(particles.data(), static_cast<int>(particles.size()));
        Frames(1);
        return ps;
    };
    // The last two numbers are the remaining and the start lifetime, and x is 100 * (1 - remaining
    // / start): 2 of 2 gives 0, 1 of 2 gives 50, 0 of 2 gives 100. The last two particles have a
    // start lifetime of 0, where that division has no usable result.
    const std::vector<Particle> ages = {
        {{}, {}, 2, 2}, {{}, {}, 1, 2}, {{}, {}, 0, 2}, {{}, {}, 0.5f, 0}, {{}, {}, 0, 0}};
    RunRows({
        // Born at the start, half-way at half its life, at the end at death; a start lifetime
        // of 0 also puts it at the end.
        {"world space",
         [&] {
             return Xs(*follower(Engine::ParticleSystemSimulationSpace::World, {10, 0, 0}, 100, ages));
         },
         "0 50 100 100 100 "},
        {"local space: points in the follower's own space",
         [&] {
             // The follower stands at x = 10, so the line's 0, 50 and 100 become -10, 40 and 90 in
             // its own space.
             return Xs(*follower(Engine::ParticleSystemSimulationSpace::Local, {10, 0, 0}, 100, ages));
         },
         "-10 40 90 90 90 "},
        {"no spline leaves the particles",
         [&]
         {
             GameObject* go = GameObject::Create("Follower");
             auto* ps = go->AddComponent<Engine::ParticleSystem>();
             go->AddComponent<KTOV_Lumen::Slot::ParticlesFollower>();
             // The x of 7 is a value the line would not give: with 1 of 2 s left, a follower with
             // a spline would put the particle at 50.
             Particle p{{7, 0, 0}, {}, 1, 2};
             ps->SetParticles(&p, 1);
             Frames(1);
             return Xs(*ps);
         },
         "7 "},
        {"the buffer grows when the system's maximum rises",
         [&]
         {
             Engine::ParticleSystem* ps = follower(Engine::ParticleSystemSimulationSpace::World, {}, 2,
                                                   {{{}, {}, 1, 2}, {{}, {}, 1, 2}});
             // The follower has already run a frame with a maximum of 2. The third particle ends
             // at 100 only if the follower now handles three; it is the one at the end of its
             // life, so its result can't be mistaken for the others.
             ps->maxParticles = 3;
             const std::vector<Particle> three = {{{}, {}, 1, 2}, {{}, {}, 1, 2}, {{}, {}, 0, 2}};
             ps->SetParticles(three.data(), 3);
             Frames(1);
             return Xs(*ps);
         },
         "50 50 100 "},
        {"velocity lock: default z, then x and y",
         [&]
         {
             GameObject* go = GameObject::Create("Sparks");
             auto* ps = go->AddComponent<Engine::ParticleSystem>();
             auto* lock = go->AddComponent<KTOV_Lumen::Slot::ParticleConstrainer>();
             Particle p{{}, {1, 2, 3}, 1, 1};
             ps->SetParticles(&p, 1);
             // Runs a frame so that the lock can act, then reads the particle back into p, which
             // overwrites the velocity held there.
             auto velocity = [&]
             {
                 Frames(1);
                 ps->GetParticles(&p, 1);
                 return Num(p.velocity.x) + "," + Num(p.velocity.y) + "," + Num(p.velocity.z);
             };
             std::string out = velocity();
             lock->m_NoXVelocity = true;
             lock->m_NoYVelocity = true;
             lock->m_NoZVelocity = false;
             // The velocity has to be set afresh, since p now holds the locked 1,2,0 and its z
             // would stay 0 whatever the new flags do.
             p.velocity = {1, 2, 3};
             ps->SetParticles(&p, 1);
             return out + " " + velocity();
         },
         "1,2,0 0,0,3"},
        {"sorting order: above the parent canvas, alone without one",
         [&]
         {
             auto make = [](GameObject* parent)
             {
                 GameObject* go = GameObject::Create("Fx");
                 go->SetActive(false);
                 if (parent != nullptr)
                 {
                     go->transform()->SetParent(parent->transform(), false);
                 }
                 auto* renderer = go->AddComponent<Engine::ParticleSystemRenderer>();
                 // The order of 3 is set while the object is inactive, so the sorting component
                 // wakes with it and can take it as its base.
                 renderer->SetSortingOrder(3);
                 go->AddComponent<KTOV_Lumen::Slot::ParticleSystemSortingOrder>();
                 go->SetActive(true);
                 return renderer;
             };
             GameObject* canvas = MakeCanvas();
             canvas->GetComponent<Engine::Canvas>()->SetSortingOrder(10);
             auto* inCanvas = make(canvas);
             // Enabled again: still the order it woke with plus the canvas's, not added twice.
             inCanvas->gameObject()->SetActive(false);
             inCanvas->gameObject()->SetActive(true);
             // In the canvas the order is 10 + 3 = 13; adding on each enable would make it 23.
             // Without a parent the renderer keeps its own 3.
             return std::to_string(inCanvas->sortingOrder()) + " " +
                    std::to_string(make(nullptr)->sortingOrder());
         },
         "13 3"},
    });
}

TEST_F(EffectsTest, ExtendedWalkerEasesDelaysScalesAndClampsItsProgress)
{
    // A walker on the 0..100 line, 1 s for the way, in frames of 0.25 s.
    auto walker = [&](const std::function<void(KTOV_Lumen::Slot::BezierWalkerWithTimeExtended&)>& setup)
    {
        GameObject* go = GameObject::Create("Walker");
        go->SetActive(false);
        // A scale of 5 differs from both ends of the scale row, so the 1 read there at the start
        // must have been set by the walker.
        go->transform()->SetLocalScale({5, 5, 5});
        auto* w = go->AddComponent<KTOV_Lumen::Slot::BezierWalkerWithTimeExtended>();
        w->spline = LineSpline();
        w->travelTime = 1;
        w->lookForward = false;
        // The row's changes go in before the object is activated, so the walker wakes with its
        // final settings.
        setup(*w);
        go->SetActive(true);
        return w;
    };
    auto x = [](const Engine::Component* c) { return Num(c->transform()->position().x); };
    RunRows({
        {"linear, then eased by power 2",
         [&]
         {
             // Both walkers see the same two frames. At half the time the linear one stands at 50
             // and the eased one at 100 * 0.5 * 0.5 = 25.
             auto* linear = walker([](auto&) {});
             auto* eased = walker([](auto& w) { w.EasePower = 2; });
             Frames(2, 0.25f);
             return x(linear) + " " + x(eased);
         },
         "50 25"},
        {"a delay of 0.5 s holds the first frame",
         [&]
         {
             auto* w = walker([](auto& w) { w.Delay = 0.5f; });
             Frames(1, 0.25f);
             std::string out = x(w);
             // After three frames x is 50, two full steps of 25: the frame that uses up the delay
             // already moves, and only the first one stands still.
             Frames(2, 0.25f);
             return out + " " + x(w);
         },
         "0 50"},
        {"a travel time of 0 ends at once",
         [&]
         {
             int completed = 0;
             auto* w = walker(
                 [&](auto& w)
                 {
                     // The setup runs after the helper's default of 1, so this value wins.
                     w.travelTime = 0;
                     w.onPathCompleted = [&] { ++completed; };
                 });
             // The way ends in the first frame, and the two more show that the completion callback
             // isn't repeated.
             Frames(3, 0.25f);
             return x(w) + " " + Num(w->NormalizedT()) + " " + std::to_string(completed);
         },
         "100 1 1"},
        {"raw progress held at 1 past the end, so turning back starts from the end",
         [&]
         {
             auto* w = walker([](auto&) {});
             // 2 s pass on a way of 1 s. With progress left to grow to 2, one frame back would
             // give 1.75 and x would still be 100; held at 1, it gives 0.75 and x = 75.
             Frames(8, 0.25f);
             w->isGoingForward = false;
             Frames(1, 0.25f);
             return x(w);
         },
         "75"},
        {"scale follows the progress; enabling again restores the pose",
         [&]
         {
             auto* w = walker(
                 [](auto& w)
                 {
                     w.AnimateScale = true;
                     w.StartScale = {1, 1, 1};
                     w.EndScale = {3, 3, 3};
                 });
             // Read before a frame has run, so the start scale must be applied when the walker is
             // enabled.
             const std::string atStart = Num(w->transform()->localScale().x);
             Frames(2, 0.25f);
             // Half-way the scale is 1 + 0.5 * (3 - 1) = 2.
             const std::string half = x(w) + " " + Num(w->transform()->localScale().x);
             // No frame runs between this and the reading below, so the return to x = 0, progress
             // 0 and scale 1 is the work of enabling alone.
             w->SetEnabled(false);
             w->SetEnabled(true);
             return atStart + " " + half + " | " + x(w) + " " + Num(w->NormalizedT()) + " " +
                    Num(w->transform()->localScale().x);
         },
         "1 50 2 | 0 0 1"},
    });
}

TEST_F(EffectsTest, TapEffectLimitsAndTheNeedle)
{
    // Sets up the tap effects, sends one touch and runs one frame. The text starts with the
    // component's enabled flag, followed by the container's children in order; the container is
    // returned too, for the row that looks again later.
    auto taps = [&](int max, bool withTemplates)
    {
        GameObject* canvas = MakeCanvas();
        GameObject* container = MakeRect("Container", canvas, 0, 0, 100, 100);
        GameObject* tap = MakeRect("Tap", canvas, 0, 0, 10, 10);
        GameObject* slide = MakeRect("Slide", canvas, 0, 0, 10, 10);
        GameObject* host = GameObject::Create("Taps");
        host->SetActive(false);
        auto* fx = host->AddComponent<KTOV_Lumen::Slot::ScreenTapFX::ScreenTapFX>();
        // Left null for the row about the missing template. It must be set before the host is
        // activated below, since the component looks at it from then on.
        fx->tapFx = withTemplates ? tap : nullptr;
        fx->slideFx = slide;
        fx->fxContainer = dynamic_cast<Engine::RectTransform*>(container->transform());
        fx->maxExistTapFxCount = max;
        host->SetActive(true);
        player().AddTouches({Engine::Touch{0, {30, 0}, {}, Engine::TouchPhase::Began, 1}});
        Frames(1, 0.1f);
        std::string out = std::to_string(fx->enabled()) + " ";
        for (int i = 0; i < container->transform()->childCount(); ++i)
        {
            GameObject* child = container->transform()->GetChild(i)->gameObject();
            out += child->name() + (child->activeSelf() ? "+ " : "- ");
        }
        return std::pair{out, container};
    };
    // Reports the peg's entry and exit by hand, so no collider has to move. The angles after the
    // bar are those of the needle going back.
    auto needle = [&](float speed, int pushed, int relaxed)
    {
        GameObject* wheel = GameObject::Create("Wheel");
        auto* peg = GameObject::Create("Peg")->AddComponent<Engine::BoxCollider>();
        auto* trigger = wheel->AddComponent<Engine::BoxCollider>();
        trigger->SetIsTrigger(true);
        auto* n = wheel->AddComponent<SlotNeedle>();
        n->SetWheelSpeed(speed);
        std::string out;
        auto frame = [&]
        {
            Frames(1, 0.02f);
            const float z = wheel->transform()->eulerAngles().z;
            // The angle is read in the range 0 to 360, so values above 180 are turned into
            // negative ones: 305 prints as -55.
            out += Num(z > 180 ? z - 360 : z) + " ";
        };
        Engine::PhysicsEvents::ReportTrigger(peg, trigger, Engine::PhysicsEvents::Phase::Enter);
        for (int i = 0; i < pushed; ++i)
        {
            frame();
        }
        Engine::PhysicsEvents::ReportTrigger(peg, trigger, Engine::PhysicsEvents::Phase::Exit);
        out += "| ";
        for (int i = 0; i < relaxed; ++i)
        {
            frame();
        }
        return out;
    };
    RunRows({
        {"no tap effect below 1; the slide effect still shows", [&] { return taps(0, true).first; },
         "1 Slide(Clone)+ "},
        {"a missing template",
         [&]
         {
             const std::string made = taps(5, false).first;
             // The leading 0 shows that the component has switched itself off. No child follows
             // it, so not even the slide copy was made.
             return made + Messages(Engine::LogType::Error).at(0);
         },
         "0 tapFx || slideFx is invalid !"},
        {"focus lost hides the slide effect",
         [&]
         {
             auto [before, container] = taps(5, true);
             player().SendApplicationFocus(false);
             // The slide copy is the first child, as the text before the bar shows. No frame runs
             // after the loss of focus, so the copy is hidden by the message itself.
             GameObject* slideCopy = container->transform()->GetChild(0)->gameObject();
             return before + "| " + slideCopy->name() + std::to_string(slideCopy->activeSelf());
         },
         "1 Slide(Clone)+ fx_1+ | Slide(Clone)0"},
        // Each frame (0.02 s) moves the share 0.36 toward itself + 300, held within 55; then the
        // share 0.04 back toward 0.
        {"needle: speed 10 with a peg inside, then the peg leaves", [&] { return needle(10, 2, 2); },
         "55 55 | 52.8 50.688 "},
        {"needle: speed -10 deflects the other way", [&] { return needle(-10, 1, 0); }, "-55 | "},
    });
}

}  // namespace UiTesting
