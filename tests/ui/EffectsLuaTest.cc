// The coin stream, the spline point reset, the eased walker and the wheel needle driven from Lua
// through a real VM.
#include <gtest/gtest.h>

#include <string>

#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/rendering/ParticleSystem.h"
#include "kestrel/platform/BezierPoint.h"
#include "kestrel/platform/BezierSpline.h"
#include "kestrel/ui/BezierWalkerWithTimeExtended.h"
#include "kestrel/ui/CoinCollectionController.h"
#include "kestrel/ui/ResetBezierPoint.h"
#include "kestrel/ui/SlotNeedle.h"
#include "ui/UiLuaTest.h"

namespace UiTesting
{

using Engine::GameObject;

// Checks effect components through Lua: fields written and read, overloads taking either a
// transform or a vector, and callbacks. C++ builds and wires the objects, hands them over as
// globals, and then verifies the native state after the chunk or after some frames. The coin
// stream needs its spline, points and main effect before it is activated, and Lua sets its
// callbacks and end points before Play.
class EffectsLuaTest : public UiLuaTest
{
};

// One callback is assigned as a field and the other through a setter, and both must be heard.
TEST_F(EffectsLuaTest, LuaSetsTheCoinStreamsReportsPlacesItAndHearsBoth)
{
    GameObject* go = GameObject::Create("Stream");
    go->SetActive(false);
    auto* stream = go->AddComponent<KTOV_Lumen::Slot::CoinCollectionController>();
    GameObject* splineObject = GameObject::Create("Spline");
    auto* spline = splineObject->AddComponent<Platform::Bezier::BezierSpline>();
    // The order matters: From becomes point 0 and To point 1, both in the stream's list and under
    // the spline.
    for (const char* name : {"From", "To"})
    {
        GameObject* p = GameObject::Create(name);
        p->transform()->SetParent(splineObject->transform(), false);
        stream->m_BezierPoints.emplace_back(p->AddComponent<Platform::Bezier::BezierPoint>());
    }
    // Comes after both points are parented, so that the spline takes in the complete set.
    spline->Refresh();
    stream->m_Spine = spline;
    auto* main = GameObject::Create("Main")->AddComponent<Engine::ParticleSystem>();
    // Equal limits pin the lifetime at half a second, so the arrival times do not vary between
    // runs.
    main->startLifetimeConstantMin = 0.5f;
    main->startLifetimeConstantMax = 0.5f;
    stream->m_MainEffect = main;
    go->SetActive(true);
    GameObject* counter = GameObject::Create("Counter");
    counter->transform()->SetPosition({40, 60, 0});
    env.SetGlobal("stream", stream);
    env.SetGlobal("counter", counter->transform());
    // SetPoints gets a plain vector for the start and a transform for the end, so point 1 must
    // land on the counter's position of 40, 60, 0.
    env.DoString(R"(
        heard = {}
        stream.OnFirstCoinArrive = function() heard[#heard + 1] = 'first' end
        stream:SetOnLastCoinArrive(function() heard[#heard + 1] = 'last' end)
        stream:SetPoints(CS.Engine.Vector3(-20, 10, 0), counter)
        stream:Play()
    )");
    // Checked before any frame, so Play itself has to switch the emission on.
    EXPECT_TRUE(main->emissionEnabled);
    // Two seconds, four lifetimes of a coin, leave room for the first and last reports and for the
    // emission to stop.
    Frames(8, 0.25f);

    EXPECT_EQ(Eval("return table.concat(heard, ',')"), "first,last");
    EXPECT_EQ(spline->GetPoint(0), (Engine::Vector3{-20, 10, 0}));
    EXPECT_EQ(spline->GetPoint(1), (Engine::Vector3{40, 60, 0}));
    EXPECT_FALSE(main->emissionEnabled);
}

// Three independent parts share one VM: the point reset, the walker's fields and the needle.
TEST_F(EffectsLuaTest, LuaResetsSplinePointsTunesTheWalkerAndPushesTheNeedle)
{
    GameObject* go = GameObject::Create("Points");
    auto* reset = go->AddComponent<KTOV_Lumen::Slot::ResetBezierPoint>();
    GameObject* a = GameObject::Create("A");
    GameObject* b = GameObject::Create("B");
    reset->StartPoint = a->transform();
    reset->EndPoint = b->transform();
    GameObject* from = GameObject::Create("From");
    from->transform()->SetPosition({1, 2, 3});
    // A turn that differs from the default makes it visible that the rotation is copied too.
    from->transform()->SetEulerAngles({0, 0, 90});
    GameObject* to = GameObject::Create("To");
    to->transform()->SetPosition({4, 5, 6});
    auto* walker =
        GameObject::Create("Walker")->AddComponent<KTOV_Lumen::Slot::BezierWalkerWithTimeExtended>();
    auto* needle = GameObject::Create("Needle")->AddComponent<SlotNeedle>();
    env.SetGlobal("reset", reset);
    env.SetGlobal("from", from->transform());
    env.SetGlobal("to", to->transform());
    env.SetGlobal("walker", walker);
    env.SetGlobal("needle", needle);

    env.DoString("reset:Reset(from, to)");
    EXPECT_EQ(a->transform()->position(), (Engine::Vector3{1, 2, 3}));
    EXPECT_NEAR(a->transform()->eulerAngles().z, 90, 1e-3);
    EXPECT_EQ(b->transform()->position(), (Engine::Vector3{4, 5, 6}));
    // Vectors carry no rotation, so this form sets the start point back to identity; the 90
    // degrees left by the previous call would show if it did not.
    env.DoString("reset:Reset(CS.Engine.Vector3(7, 8, 9), CS.Engine.Vector3(0, 1, 0))");
    EXPECT_EQ(a->transform()->position(), (Engine::Vector3{7, 8, 9}));
    EXPECT_EQ(a->transform()->rotation(), Engine::Quaternion::identity());
    EXPECT_EQ(b->transform()->position(), (Engine::Vector3{0, 1, 0}));

    // The chunk leaves ResetOnEnable and travelTime alone, so true and 5.0 are the values the
    // walker starts with. EasePower was given as 3 but reads back as 3.0, being a float on the
    // native side.
    EXPECT_EQ(Eval(R"(
        walker.EasePower = 3
        walker.Delay = 0.5
        walker.AnimateScale = true
        return tostring(walker.EasePower) .. ' ' .. tostring(walker.ResetOnEnable) .. ' ' .. walker.travelTime
    )"),
              "3.0 true 5.0");
    // Reads the native fields directly, which shows that the Lua writes reached the component.
    EXPECT_EQ(walker->EasePower, 3);
    EXPECT_EQ(walker->Delay, 0.5f);

    env.DoString(R"(
        needle.maxAngle = 20
        needle.rotateFactor = 50
        needle:SetWheelSpeed(2)
        needle:SetIsRotateNeedle(true)
    )");
    Frames(1, 0.02f);
    // A push of 0.02 * 50 = the whole way toward 60, held at 20.
    EXPECT_NEAR(needle->transform()->eulerAngles().z, 20, 1e-3);
    // gravityFactor was not written above, so 2.0 is its initial value.
    EXPECT_EQ(Eval("return tostring(needle.maxAngle) .. ' ' .. tostring(needle.gravityFactor)"), "20.0 2.0");
}

}  // namespace UiTesting
