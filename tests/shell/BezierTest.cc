// The Bezier types and ExTween: curve ends and clamping, coefficients without factorials, the
// 30-point paths against a de Casteljau evaluation of our own in double precision, and the path
// tween of DoBezier on a ticking player.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "kestrel/engine/math/Vector3.h"
#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/object/Transform.h"
#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/platform/PathTween.h"
#include "kestrel/platform/TweenManager.h"
#include "kestrel/shell/BezierData.h"
#include "kestrel/shell/CustomBezier.h"
#include "kestrel/shell/ExTween.h"
#include "support/EngineTest.h"

namespace
{

using Engine::Vector3;

// A point in double precision, so that the reference values carry far less rounding error than the
// float results they are compared with.
struct D3
{
    double x, y, z;
};

// De Casteljau over any number of points, in double precision.
D3 DeCasteljau(std::vector<Vector3> points, double t)
{
    std::vector<D3> p;
    for (const Vector3& v : points)
    {
        p.push_back({v.x, v.y, v.z});
    }
    // Each level replaces p[i] with the mix of p[i] and p[i + 1], until one point is left. For y
    // values 0, 10, 0 at t = 0.5 the first level gives 5, 5 and the second gives 5. The list must
    // not be empty, because size() - 1 would wrap around.
    for (size_t level = p.size() - 1; level > 0; --level)
    {
        for (size_t i = 0; i < level; ++i)
        {
            // Working in place is sound because i rises: p[i + 1] still holds the value of the
            // previous level when it is read.
            p[i] = {p[i].x + (p[i + 1].x - p[i].x) * t, p[i].y + (p[i + 1].y - p[i].y) * t,
                    p[i].z + (p[i + 1].z - p[i].z) * t};
        }
    }
    return p[0];
}

// The label and the index only go into the failure message, to tell which curve and which sample
// was off.
void ExpectNear(Vector3 actual, D3 expected, double tolerance, const char* what, int i)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what << " point " << i;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what << " point " << i;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what << " point " << i;
}

TEST(CustomBezierTest, EndsAreTheFirstAndLastControlPointsAndTIsClamped)
{
    // A new curve already has two control points, (0, 0, 0) and (1, 1, 1), so it is a straight
    // line and t = 0.25 gives 0.25 on each axis.
    CustomBezier curve;
    EXPECT_EQ(curve.getInterpolatePos(0), Vector3::zero());
    EXPECT_EQ(curve.getInterpolatePos(1), Vector3::one());
    EXPECT_EQ(curve.getInterpolatePos(0.25f), (Vector3{0.25f, 0.25f, 0.25f}));
    // A new point goes in before the last one, so the curve still ends on (1, 1, 1). At t = 0.5
    // the middle point weighs 0.5 and the end 0.25: x is 0.5 * 0.5 + 0.25 = 0.5, while y and z get
    // only the 0.25 of the end.
    curve.addCtrlPoint({0.5f, 0, 0});
    EXPECT_EQ(curve.m_ctrl, (std::vector<Vector3>{{0, 0, 0}, {0.5f, 0, 0}, {1, 1, 1}}));
    EXPECT_EQ(curve.getInterpolatePos(0.5f), (Vector3{0.5f, 0.25f, 0.25f}));
    curve.addCtrlPoint({0, 2, -1});
    EXPECT_EQ(curve.m_ctrl[2], (Vector3{0, 2, -1}));
    EXPECT_EQ(curve.getInterpolatePos(-3), Vector3::zero());
    EXPECT_EQ(curve.getInterpolatePos(7), Vector3::one());
    // NaN fails ordinary range comparisons, so it needs its own check here. It is expected to
    // count as t = 0.
    EXPECT_EQ(curve.getInterpolatePos(std::nanf("")), Vector3::zero());
}

TEST(CustomBezierTest, BernsteinFormMatchesDeCasteljauAlsoForCurvesWhoseFactorialsOverflow)
{
    // With the two fixed ends, 40 inner points make a curve of degree 41, whose factorial is past
    // the float range. 170 make degree 171, where the factorial no longer fits a double and the
    // largest binomials, about 1.8e50, no longer fit a float.
    for (int inner : {1, 2, 5, 40, 170})
    {
        CustomBezier curve;
        for (int k = 0; k < inner; ++k)
        {
            // Sine, cosine and a slow ramp spread the points unevenly but identically on each run.
            curve.addCtrlPoint({std::sin(k * 0.7f), std::cos(k * 1.3f), 0.01f * static_cast<float>(k)});
        }
        for (int step = 0; step <= 20; ++step)
        {
            const float t = static_cast<float>(step) / 20;
            const Vector3 p = curve.getInterpolatePos(t);
            ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << inner << " " << t;
            // Long curves add up many rounded float terms, so they get a wider tolerance than
            // those with five inner points or fewer.
            ExpectNear(p, DeCasteljau(curve.m_ctrl, t), inner > 5 ? 1e-3 : 1e-6, "curve", step);
        }
    }
}

TEST(CustomBezierTest, CoefficientsAreBinomialsBuiltStepByStep)
{
    EXPECT_EQ(CustomBezier::getKanbudong(4, 2), 6.0f);
    EXPECT_EQ(CustomBezier::getKanbudong(3, 0), 1.0f);
    EXPECT_EQ(CustomBezier::getKanbudong(3, 3), 1.0f);
    // An index outside 0 to n yields 0, not an error.
    EXPECT_EQ(CustomBezier::getKanbudong(3, 4), 0.0f);
    EXPECT_EQ(CustomBezier::getKanbudong(3, -1), 0.0f);
    // 40! is past the float range; 40 over 20 is not.
    EXPECT_EQ(CustomBezier::getKanbudong(40, 20), 137846528820.0f);
    EXPECT_EQ(CustomBezier::getJieCheng(0), 1.0f);
    EXPECT_EQ(CustomBezier::getJieCheng(-5), 1.0f);
    EXPECT_EQ(CustomBezier::getJieCheng(5), 120.0f);
    // The plain factorial does overflow to infinity at 40, which is why the coefficients above
    // cannot be quotients of such float factorials.
    EXPECT_TRUE(std::isinf(CustomBezier::getJieCheng(40)));
}

TEST(BezierDataTest, CopiesItsPointsAndScalesOnlyForAPositiveComponent)
{
    std::vector<Vector3> points = {{1, 2, 3}};
    BezierData data(2, points);
    // Changing the caller's vector after construction shows that the data holds its own copy.
    points[0] = {9, 9, 9};
    EXPECT_EQ(data.duration, 2.0f);
    EXPECT_EQ(data.ctrlPoints, (std::vector<Vector3>{{1, 2, 3}}));
    EXPECT_EQ(data.finalScale, Vector3::zero());
    EXPECT_FALSE(data.IsCtrlScale());
    EXPECT_TRUE(BezierData(1, {}).ctrlPoints.empty());
    // One component above zero is enough to turn scaling on. Zero and negative components, as in
    // the next check, do not.
    EXPECT_TRUE(BezierData(1, {0, 0, 0.001f}, {}).IsCtrlScale());
    EXPECT_FALSE(BezierData(1, {-1, -2, 0}, {}).IsCtrlScale());
}

TEST(ExTweenTest, PathsAreThirtyPointsOfTheCurveEndingOnTheEnd)
{
    const Vector3 start{0.1f, -3.7f, 2};
    const Vector3 c1{5.3f, 8.9f, -1.1f};
    const Vector3 c2{-4.4f, 0.3f, 7.7f};
    const Vector3 end{10.3f, 0.7f, -0.3f};
    const std::vector<Vector3> quadratic = ExTween::BezierPath(start, c1, end);
    const std::vector<Vector3> cubic = ExTween::BezierPath(start, c1, c2, end);
    ASSERT_EQ(quadratic.size(), 30u);
    ASSERT_EQ(cubic.size(), 30u);
    EXPECT_EQ(quadratic.back(), end);
    EXPECT_EQ(cubic.back(), end);
    // The path leaves out the start: its first point is the curve at t = 1/30, and t = 1 is the
    // thirtieth.
    EXPECT_NE(quadratic.front(), start);
    EXPECT_NE(cubic.front(), start);
    for (int i = 1; i <= 30; ++i)
    {
        const double t = i / 30.0;
        // Index i - 1 belongs to t = i / 30, so index 0 is 1/30 and index 29 is 1.
        ExpectNear(quadratic[static_cast<size_t>(i - 1)], DeCasteljau({start, c1, end}, t), 1e-4, "quadratic",
                   i);
        ExpectNear(cubic[static_cast<size_t>(i - 1)], DeCasteljau({start, c1, c2, end}, t), 1e-4, "cubic", i);
    }
}

TEST(ExTweenTest, PointFunctionsHitTheEndsExactlyAndClampT)
{
    const Vector3 p0{0.1f, 0.2f, 0.3f}, p1{7, -2, 5}, p2{-3, 4, 0.7f}, p3{0.3f, 0.1f, 0.9f};
    // The ends are compared exactly, with coordinates such as 0.1f that have no exact binary form,
    // so no rounding is allowed at t = 0 or t = 1.
    EXPECT_EQ(ExTween::QuardaticBezier(p0, p1, p2, 0), p0);
    EXPECT_EQ(ExTween::QuardaticBezier(p0, p1, p2, 1), p2);
    EXPECT_EQ(ExTween::CubicBezier(p0, p1, p2, p3, 0), p0);
    EXPECT_EQ(ExTween::CubicBezier(p0, p1, p2, p3, 1), p3);
    EXPECT_EQ(ExTween::CubicBezier(p0, p1, p2, p3, -0.5f), p0);
    EXPECT_EQ(ExTween::QuardaticBezier(p0, p1, p2, 1.5f), p2);
    ExpectNear(ExTween::CubicBezier(p0, p1, p2, p3, 0.3f), DeCasteljau({p0, p1, p2, p3}, 0.3), 1e-5, "cubic",
               0);
}

class ExTweenMoveTest : public EngineTesting::EngineTest
{
protected:
    void SetUp() override
    {
        // The base class sets up the engine first, as the game object below is created in it.
        EngineTest::SetUp();
        coin = Engine::GameObject::Create("coin")->transform();
    }

    // Points into the game object and does not own it. Once that object is destroyed, the pointer
    // must not be used.
    Engine::Transform* coin = nullptr;
};

TEST_F(ExTweenMoveTest, DoBezierWalksThePathFromWhereTheTransformStands)
{
    // The coin stands away from the start argument on purpose. That argument only shapes the
    // curve, and the tween must set off from x = 100 without jumping to it.
    coin->SetPosition({100, 0, 0});
    int completed = 0;
    const Vector3 start{0, 0, 0}, control{0, 10, 0}, end{10, 0, 0};
    auto tween = ExTween::DoBezier(
        coin, start, control, end, 1, [&] { ++completed; }, Platform::Ease::Linear);
    auto* path = dynamic_cast<Platform::PathTween*>(tween.get());
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->Waypoints(), ExTween::BezierPath(start, control, end));
    EXPECT_EQ(path->Mode(), Platform::PathMode::Full3D);
    EXPECT_EQ(path->Resolution(), 10);
    EXPECT_EQ(path->Target(), coin);

    Frames(1, 0.0f);
    EXPECT_EQ(coin->position(), (Vector3{100, 0, 0}));
    // Halfway by length: the first leg (from 100 to the first point) is most of the path.
    Frames(1, 0.25f);
    EXPECT_LT(coin->position().x, 100);
    EXPECT_GT(coin->position().x, path->Waypoints()[0].x);
    // Together with the quarter second above, these frames fill the duration of one second, so the
    // coin is on the end, the callback has run once and the tween is no longer active.
    Frames(3, 0.25f);
    EXPECT_EQ(coin->position(), end);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(Platform::TweenManager::ActiveCount(), 0);
}

TEST_F(ExTweenMoveTest, CubicDoBezierPassesEveryPointAtItsShareOfTheLength)
{
    const Vector3 start{0, 0, 0}, c1{0, 4, 0}, c2{6, 4, 0}, end{6, 0, 0};
    // Standing on the start makes the first leg run from there to the first waypoint, as the
    // length table below assumes.
    coin->SetPosition(start);
    auto tween = ExTween::DoBezier(coin, start, c1, c2, end, 3, nullptr, Platform::Ease::Linear);
    const std::vector<Vector3> points = ExTween::BezierPath(start, c1, c2, end);
    // Entry k is the distance walked on reaching the k-th waypoint, with 0 for the start, so
    // lengths[10] belongs to points[9].
    std::vector<float> lengths = {0};
    Vector3 previous = start;
    for (const Vector3& p : points)
    {
        lengths.push_back(lengths.back() + Vector3::Distance(previous, p));
        previous = p;
    }
    Frames(1, 0.0f);
    // Tick to the moment the tenth point is reached.
    Frames(1, 3 * lengths[10] / lengths.back());
    EXPECT_NEAR(coin->position().x, points[9].x, 1e-3);
    EXPECT_NEAR(coin->position().y, points[9].y, 1e-3);
    // Three more seconds run well past the end of the tween, and the coin must stop on the end
    // point.
    Frames(1, 3);
    EXPECT_EQ(coin->position(), end);
}

TEST_F(ExTweenMoveTest, AMissingTransformIsAnErrorAndADestroyedOneEndsTheTween)
{
    EXPECT_THROW(ExTween::DoBezier(nullptr, {}, {}, {1, 1, 1}, 1, nullptr, Platform::Ease::Linear),
                 VEX::Kestrel::Core::NullReferenceException);
    int completed = 0;
    // The returned tween is dropped here, so it has to keep running without the test holding on to
    // it.
    ExTween::DoBezier(
        coin, {}, {0, 1, 0}, {1, 1, 1}, 1, [&] { ++completed; }, Platform::Ease::OutQuad);
    Frames(1, 0.1f);
    Engine::Object::Destroy(coin->gameObject());
    // Two seconds in all, twice the duration, so the callback would have run by now if the tween
    // had outlived its target.
    Frames(20, 0.1f);
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(Platform::TweenManager::ActiveCount(), 0);
}

}  // namespace
