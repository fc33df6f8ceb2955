// CustomUtil: the comparisons, and the Bezier moves on the Lua host's object driven frame by
// frame: positions along the unit curve, the scale, the end step, duration 0, a destroyed target,
// local space, and StopBezierAnim stopping only the latest move.
#include <gtest/gtest.h>

#include <vector>

#include "kestrel/engine/math/Vector3.h"
#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/object/Transform.h"
#include "kestrel/shell/CustomUtil.h"
#include "kestrel/shell/LuaManager.h"
#include "support/ShellTest.h"

namespace
{

using Engine::Vector3;

// The unit curve (0,0,0), c1, c2, (1,1,1) at t, by repeated interpolation in double precision.
Vector3 UnitCurve(Vector3 c1, Vector3 c2, double t)
{
    // Each pass replaces p[i] by the point between p[i] and p[i + 1], leaving one point fewer,
    // until p[0] is the result. With c1 = c2 = 0 and t = 0.5, x goes 0, 0, 0, 1, then 0, 0, 0.5,
    // then 0, 0.25, then 0.125, which is t cubed.
    std::vector<Vector3> p = {Vector3::zero(), c1, c2, Vector3::one()};
    for (size_t level = 3; level > 0; --level)
    {
        // Going upwards lets the pass work in place: p[i + 1] still holds the value of the
        // previous level when p[i] is written.
        for (size_t i = 0; i < level; ++i)
        {
            p[i] = {static_cast<float>(p[i].x + (p[i + 1].x - p[i].x) * t),
                    static_cast<float>(p[i].y + (p[i + 1].y - p[i].y) * t),
                    static_cast<float>(p[i].z + (p[i + 1].z - p[i].z) * t)};
        }
    }
    return p[0];
}

void ExpectNear(Vector3 actual, Vector3 expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4) << what;
}

TEST(CustomUtilTest, ComparisonsUseATolerance)
{
    EXPECT_TRUE(CustomUtil::Vector3Equal({1, 2, 3}, {1.005f, 2, 3}));
    // Two differences of 0.008 make a distance of about 0.0113, so the tolerance applies to the
    // vectors as a whole: a limit of 0.01 per axis would accept this pair.
    EXPECT_FALSE(CustomUtil::Vector3Equal({1, 2, 3}, {1.008f, 2.008f, 3}));
    EXPECT_TRUE(CustomUtil::FloatEqual(5, 5.0099f));
    // A difference of about 0.01 is already too much, while 0.0099 above still passes.
    EXPECT_FALSE(CustomUtil::FloatEqual(5, 4.99f));
    EXPECT_EQ(CustomUtil::MulEverySub({1, 2, 3}, {4, -5, 0.5f}), (Vector3{4, -10, 1.5f}));
    // Only the inner points are given; CreateBezier puts (0,0,0) before them and (1,1,1) after
    // them.
    const std::vector<Vector3> inner = {{0, 0.38f, 0}, {0.02f, -0.36f, 0}};
    EXPECT_EQ(CustomUtil::CreateBezier(inner).m_ctrl,
              (std::vector<Vector3>{{0, 0, 0}, {0, 0.38f, 0}, {0.02f, -0.36f, 0}, {1, 1, 1}}));
}

class BezierMoveTest : public ShellTest::ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        // The handle is static, so one left by an earlier test would defeat the check that a null
        // target stores none.
        CustomUtil::bezierAnimCoroutine = {};
        // Every step advances by the frame's delta; the first one runs inside the call.
        Frames(1, 0.25f);
    }

    Engine::Transform* Make(const char* name, Vector3 position)
    {
        Engine::Transform* t = Engine::GameObject::Create(name)->transform();
        t->SetPosition(position);
        return t;
    }
};

TEST_F(BezierMoveTest, AMoveFollowsTheUnitCurveScalesAndLandsOnTheEnd)
{
    Engine::Transform* target = Make("coin", {2, 0, -4});
    // The control points are shares of the way on each axis, not world positions; the 1.5 takes y
    // beyond its end value for a while if the curve is pulled that far.
    const Vector3 start{2, 0, -4}, end{10, 20, 4}, c1{0, 0.5f, 0}, c2{0.25f, 1.5f, 1};
    int calls = 0;
    CustomUtil::DoCustomBezierAnim(target, end, c1, c2, {3, 3, 3}, 1, [&] { ++calls; });
    Vector3 lastScale;
    // The call above has already made the step to t = 0.25, so each round checks first and
    // advances afterwards; the third advance reaches t = 1.
    for (int step = 1; step <= 3; ++step)
    {
        const Vector3 p = UnitCurve(c1, c2, step * 0.25);
        ExpectNear(target->position(), start + Vector3::Scale(end - start, p), "position");
        // The scale follows the curve point's distance from the origin, as a share of the length
        // of (1,1,1), and not the time: 1 + 2 * share on the way from 1 to 3.
        const float share = p.magnitude() / Vector3::one().magnitude();
        ExpectNear(target->localScale(), Vector3::one() + Vector3{2, 2, 2} * share, "scale");
        lastScale = target->localScale();
        EXPECT_EQ(calls, 0);
        Frames(1, 0.25f);
    }
    EXPECT_EQ(target->position(), end);
    EXPECT_EQ(calls, 1);
    // The last step sets no scale.
    EXPECT_EQ(target->localScale(), lastScale);
    // Further frames must not call the callback a second time.
    Frames(3, 0.25f);
    EXPECT_EQ(calls, 1);
}

TEST_F(BezierMoveTest, CollectWithDurationZeroEndsInItsFirstStep)
{
    Engine::Transform* target = Make("coin", {1, 1, 1});
    int calls = 0;
    CustomUtil::DoCollectAnim(target, {5, 6, 7}, {2, 2, 2}, 0, [&] { ++calls; });
    EXPECT_EQ(target->position(), (Vector3{5, 6, 7}));
    // The scale of 2 never shows, as the only step is also the last one.
    EXPECT_EQ(target->localScale(), Vector3::one());
    EXPECT_EQ(calls, 1);
    // The handle stays valid although the move ended within the call.
    EXPECT_TRUE(CustomUtil::bezierAnimCoroutine.IsValid());
}

TEST_F(BezierMoveTest, CollectUsesItsOwnControlPointsWithoutScalingForAZeroScale)
{
    Engine::Transform* target = Make("coin", {0, 0, 0});
    // A null callback is allowed: the move below still runs to its end.
    CustomUtil::DoCollectAnim(target, {10, 10, 10}, Vector3::zero(), 1, nullptr);
    const Vector3 p = UnitCurve({0, 0.38f, 0}, {0.02f, -0.36f, 0}, 0.25);
    ExpectNear(target->position(), p * 10, "position");
    EXPECT_EQ(target->localScale(), Vector3::one());
    Frames(3, 0.25f);
    EXPECT_EQ(target->position(), (Vector3{10, 10, 10}));
}

TEST_F(BezierMoveTest, StopEndsOnlyTheLatestMoveWhereItStands)
{
    Engine::Transform* first = Make("first", {0, 0, 0});
    Engine::Transform* second = Make("second", {0, 0, 0});
    int firstCalls = 0;
    int secondCalls = 0;
    // Empty control points are zero vectors, which makes the share of the way t cubed: second
    // stops at t = 0.5, at 8 * 0.125 = 1 on each axis.
    CustomUtil::DoCustomBezierAnim(first, {4, 4, 4}, {}, {}, {}, 1, [&] { ++firstCalls; });
    // This call overwrites the stored handle, so the stop below cannot reach the first move.
    CustomUtil::DoCustomBezierAnim(second, {8, 8, 8}, {}, {}, {}, 1, [&] { ++secondCalls; });
    Frames(1, 0.25f);
    const Vector3 stoppedAt = second->position();
    CustomUtil::StopBezierAnim();
    Frames(4, 0.25f);
    EXPECT_EQ(first->position(), (Vector3{4, 4, 4}));
    EXPECT_EQ(firstCalls, 1);
    EXPECT_EQ(second->position(), stoppedAt);
    EXPECT_EQ(secondCalls, 0);
    // The handle stays: a second stop changes nothing.
    CustomUtil::StopBezierAnim();
    EXPECT_EQ(firstCalls, 1);
}

TEST_F(BezierMoveTest, MissingOrDestroyedTargetsEndQuietly)
{
    CustomUtil::DoCollectAnim(nullptr, {1, 1, 1}, {}, 1, [] { FAIL(); });
    EXPECT_FALSE(CustomUtil::bezierAnimCoroutine.IsValid());
    // Nothing stored: no Lua host is made for it.
    CustomUtil::StopBezierAnim();
    EXPECT_EQ(Engine::Object::FindObjectOfType<LuaManager>(), nullptr);

    Engine::Transform* target = Make("coin", {0, 0, 0});
    int calls = 0;
    CustomUtil::DoCollectAnim(target, {1, 1, 1}, {}, 1, [&] { ++calls; });
    Engine::Object::Destroy(target->gameObject());
    // Six frames make 1.5 seconds, longer than the move, so a callback that was still due would
    // have come by now.
    Frames(6, 0.25f);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(Entries(Engine::LogType::Exception).empty());
}

TEST_F(BezierMoveTest, ALocalMoveWorksInTheParentsSpace)
{
    Engine::Transform* parent = Make("parent", {100, 0, 0});
    Engine::Transform* child = Make("child", {0, 0, 0});
    child->SetParent(parent, false);
    child->SetLocalPosition({1, 0, 0});
    int calls = 0;
    // Started on the host directly, since the last argument, false for local space, belongs to
    // DoMoveToTarget. With no inner points the curve is a straight line: 0.25 of 0.5 seconds gives
    // x = 1 + (3 - 1) * 0.5 = 2.
    LuaManager::Instance()->StartCoroutine(CustomUtil::DoMoveToTarget(
        child, {3, 0, 0}, BezierData(0.5f, {}), [&] { ++calls; }, false));
    ExpectNear(child->localPosition(), {2, 0, 0}, "halfway along the straight unit curve");
    Frames(1, 0.25f);
    EXPECT_EQ(child->localPosition(), (Vector3{3, 0, 0}));
    EXPECT_EQ(child->position(), (Vector3{103, 0, 0}));
    EXPECT_EQ(calls, 1);
}

}  // namespace
