// Quaternion: the Euler order and handedness, Euler round trips, look and from-to rotations,
// interpolation end points and angle-axis conversion.
#include "kestrel/engine/math/Quaternion.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/FloatBits.h"

namespace EngineTesting
{
namespace
{

using namespace KestrelTest;

using Engine::Quaternion;
using Engine::Vector3;

// Results that go through sin, cos or atan2: those run in double and are rounded once, so
// they match these bits exactly with glibc; a libm whose double result differs in its last
// place can move the rounded float by one ulp.
constexpr int kLibmUlps = 1;

Quaternion Q(uint32_t x, uint32_t y, uint32_t z, uint32_t w)
{
    return {FromBits(x), FromBits(y), FromBits(z), FromBits(w)};
}

// q and -q are the same rotation; components within an absolute tolerance (near 0 an ulp is
// no measure).
::testing::AssertionResult SameRotation(Quaternion actual, Quaternion expected, float tolerance)
{
    if (Quaternion::Dot(actual, expected) < 0.0f)
    {
        actual = {-actual.x, -actual.y, -actual.z, -actual.w};
    }
    const float d[] = {actual.x - expected.x, actual.y - expected.y, actual.z - expected.z,
                       actual.w - expected.w};
    for (float component : d)
    {
        if (std::abs(component) > tolerance)
        {
            return ::testing::AssertionFailure() << "off by " << component;
        }
    }
    return ::testing::AssertionSuccess();
}

TEST(QuaternionTest, EulerTurnsAboutZThenXThenYInTheLeftHandedWorld)
{
    struct Case
    {
        const char* what;
        Vector3 euler;
        Vector3 input;
        Vector3 expected;
    };
    const Case cases[] = {
        {"yaw takes forward to right", {0, 90, 0}, Vector3::forward(), Vector3::right()},
        {"pitch takes forward down", {90, 0, 0}, Vector3::forward(), Vector3::down()},
        {"roll takes right up", {0, 0, 90}, Vector3::right(), Vector3::up()},
        // x before y: forward pitched down stays down under the yaw.
        {"x before y", {90, 90, 0}, Vector3::forward(), Vector3::down()},
        // z before y: up rolled to left, then yawed to forward.
        {"z before y", {0, 90, 90}, Vector3::up(), Vector3::forward()},
        // z before x: right rolled up, then pitched toward forward.
        {"z before x", {90, 0, 90}, Vector3::right(), Vector3::forward()},
    };
    for (const Case& c : cases)
    {
        EXPECT_TRUE(Near(Quaternion::Euler(c.euler) * c.input, c.expected, 1e-6f)) << c.what;
    }
}

// Expected bits: the same double steps (Python on glibc) rounded once.
TEST(QuaternionTest, EulerRoundTrips)
{
    struct Case
    {
        Vector3 euler;
        Quaternion rotation;
        Vector3 angles;  // eulerAngles of that rotation: the same turn, each angle in [0, 360)
    };
    const Case cases[] = {
        {{30, 45, 60},
         Q(0x3ec8a79f, 0x3e4d6028, 0x3eb8896b, 0x3f528665),
         {FromBits(0x41f00001), 45, FromBits(0x42700001)}},
        {{-10, 200, 370}, Q(0xbdcdfddf, 0xbf79dba9, 0xbd903ca8, 0x3e382012), {350, 200, 10}},
        {{0, 90, 0}, Q(0, 0x3f3504f3, 0, 0x3f3504f3), {0, 90, 0}},
        {{45, -135, 270}, Q(0xbf3504f3, 0x3f000000, 0x24800000, 0xbf000000), {45, 225, 270}},
        {{0, 0, 0}, Quaternion::identity(), {0, 0, 0}},
        // Looking straight down or up: z folds into y (y - z down, y + z up).
        {{90, 30, 10}, Q(0x3f3244ed, 0x3dfb782c, 0xbdfb782c, 0x3f3244ed), {90, 20, 0}},
        {{-90, 30, 10}, Q(0xbf2a1a40, 0x3e77a627, 0x3e77a627, 0x3f2a1a40), {270, 40, 0}},
    };
    for (const Case& c : cases)
    {
        const Quaternion q = Quaternion::Euler(c.euler);
        EXPECT_TRUE(Within(q, c.rotation, kLibmUlps)) << c.euler.x << " " << c.euler.y << " " << c.euler.z;
        EXPECT_TRUE(Within(q.eulerAngles(), c.angles, kLibmUlps))
            << c.euler.x << " " << c.euler.y << " " << c.euler.z;
        EXPECT_TRUE(SameRotation(Quaternion::Euler(q.eulerAngles()), q, 3e-7f))
            << c.euler.x << " " << c.euler.y << " " << c.euler.z;
    }
}

TEST(QuaternionTest, LookRotation)
{
    struct Case
    {
        Vector3 forward;
        Vector3 up;
        Quaternion expected;
    };
    const Case cases[] = {
        {Vector3::forward(), Vector3::up(), Quaternion::identity()},
        {Vector3::back(), Vector3::up(), Q(0, 0x3f800000, 0, 0)},
        {{1, 0, 1}, Vector3::up(), Q(0, 0x3ec3ef16, 0, 0x3f6c835f)},
        // Expected bits: the same single-precision steps in double, rounded after each one.
        {{1, 2, 3}, Vector3::up(), Q(0xbe8c9fcf, 0x3e1d8c8d, 0x3d368fb9, 0x3f72b716)},
        {{-3, 0.5f, -2}, {0.2f, 1, 0.1f}, Q(0x3d35f6d7, 0x3f610a1e, 0x3d5e69d0, 0xbef16af8)},
        {{0, -1, 0.5f}, Vector3::forward(), Q(0x3f069650, 0, 0, 0x3f59c441)},
        {Vector3::zero(), Vector3::up(), Quaternion::identity()},
        {{1e-7f, 0, 0}, Vector3::up(), Quaternion::identity()},
    };
    for (const Case& c : cases)
    {
        const Quaternion q = Quaternion::LookRotation(c.forward, c.up);
        EXPECT_TRUE(Exactly(q, c.expected)) << c.forward.x << " " << c.forward.y << " " << c.forward.z;
        if (c.forward.sqrMagnitude() > 1e-6f)
        {
            EXPECT_TRUE(Near(q * Vector3::forward(), c.forward.normalized(), 1e-6f));
            // Up stays in the plane of forward and the wanted up.
            EXPECT_NEAR(Vector3::Dot(q * Vector3::up(), Vector3::Cross(c.forward, c.up).normalized()), 0.0f,
                        1e-6f);
        }
    }
    // An up along forward: the shortest turn from z.
    const Quaternion straightUp = Quaternion::LookRotation(Vector3::up(), Vector3::up());
    EXPECT_TRUE(Near(straightUp * Vector3::forward(), Vector3::up(), 1e-6f));
    EXPECT_TRUE(Near(straightUp * Vector3::right(), Vector3::right(), 1e-6f));
}

TEST(QuaternionTest, FromToRotationTakesTheShortestTurn)
{
    struct Case
    {
        Vector3 from, to;
    };
    const Case cases[] = {
        {Vector3::forward(), Vector3::right()}, {{1, 2, 3}, {-2, 0.5f, 1}}, {Vector3::up(), Vector3::up()},
        {Vector3::right(), Vector3::left()},  // opposite: half a turn about some axis across
        {Vector3::up(), Vector3::down()},       {{0, 0, 2}, {0, 0, -5}},
    };
    for (const Case& c : cases)
    {
        const Quaternion q = Quaternion::FromToRotation(c.from, c.to);
        EXPECT_TRUE(Near(q * c.from.normalized(), c.to.normalized(), 2e-6f)) << c.to.x << " " << c.to.y;
        EXPECT_NEAR(Quaternion::Angle(Quaternion::identity(), q), Vector3::Angle(c.from, c.to), 1e-3f);
    }
    EXPECT_EQ(Quaternion::FromToRotation(Vector3::zero(), Vector3::up()), Quaternion::identity());
}

TEST(QuaternionTest, SlerpKeepsItsEndPointsAndTheShorterArc)
{
    const Quaternion a = Quaternion::Euler(10, 20, 30);
    const Quaternion b = Quaternion::Euler(-40, 100, 5);
    const Quaternion minusB{-b.x, -b.y, -b.z, -b.w};
    EXPECT_TRUE(Exactly(Quaternion::Slerp(a, b, 0.0f), a));
    EXPECT_TRUE(Exactly(Quaternion::Slerp(a, b, 1.0f), b));
    EXPECT_TRUE(Exactly(Quaternion::Slerp(a, b, -3.0f), a));
    EXPECT_TRUE(Exactly(Quaternion::Slerp(a, b, 7.0f), b));
    // -b is the same turn; the path goes the short way and ends on the hemisphere of a.
    EXPECT_TRUE(Exactly(Quaternion::Slerp(a, minusB, 0.0f), a));
    EXPECT_TRUE(Exactly(Quaternion::Slerp(a, minusB, 1.0f), b));
    // The same rotation: no arc, no division by its sine.
    EXPECT_TRUE(Exactly(Quaternion::Slerp(a, a, 0.5f), a));

    const Quaternion yaw90 = Quaternion::Euler(0, 90, 0);
    EXPECT_TRUE(
        Within(Quaternion::Slerp(Quaternion::identity(), yaw90, 0.5f), Quaternion::Euler(0, 45, 0), 2));
    EXPECT_LT(Quaternion::Angle(Quaternion::SlerpUnclamped(Quaternion::identity(), yaw90, 2.0f),
                                Quaternion::Euler(0, 180, 0)),
              1e-3f);
    EXPECT_TRUE(
        Within(Quaternion::Lerp(Quaternion::identity(), yaw90, 0.5f), Quaternion::Euler(0, 45, 0), 2));
    EXPECT_NEAR(Quaternion::Angle(Quaternion::Slerp(a, b, 0.25f), a), 0.25f * Quaternion::Angle(a, b), 1e-3f);
}

TEST(QuaternionTest, RotateTowardsStepsByAtMostTheGivenAngle)
{
    const Quaternion to = Quaternion::Euler(0, 90, 0);
    const Quaternion step = Quaternion::RotateTowards(Quaternion::identity(), to, 30.0f);
    EXPECT_NEAR(Quaternion::Angle(Quaternion::identity(), step), 30.0f, 1e-3f);
    EXPECT_NEAR(Quaternion::Angle(step, to), 60.0f, 1e-3f);
    EXPECT_EQ(Quaternion::RotateTowards(Quaternion::identity(), to, 120.0f), to);
    EXPECT_EQ(Quaternion::RotateTowards(to, to, 5.0f), to);
}

TEST(QuaternionTest, AngleAxisConversionsAndInverse)
{
    const Quaternion q = Quaternion::AngleAxis(120.0f, {0, 3, 4});
    float angle = 0;
    Vector3 axis;
    q.ToAngleAxis(angle, axis);
    EXPECT_NEAR(angle, 120.0f, 1e-4f);
    EXPECT_TRUE(Near(axis, {0, 0.6f, 0.8f}, 1e-6f));
    EXPECT_EQ(Quaternion::AngleAxis(45.0f, Vector3::zero()), Quaternion::identity());
    Quaternion::identity().ToAngleAxis(angle, axis);
    EXPECT_EQ(angle, 0.0f);
    EXPECT_EQ(axis, Vector3::right());

    EXPECT_TRUE(Within(q * Quaternion::Inverse(q), Quaternion::identity(), 2));
    const Vector3 p{1, -2, 5};
    EXPECT_TRUE(Near(Quaternion::Inverse(q) * (q * p), p, 1e-5f));
    // Composition applies the right-hand factor first.
    const Quaternion yaw = Quaternion::Euler(0, 90, 0), pitch = Quaternion::Euler(90, 0, 0);
    EXPECT_TRUE(Near((yaw * pitch) * Vector3::forward(), yaw * (pitch * Vector3::forward()), 1e-6f));
    EXPECT_TRUE(Near((yaw * pitch) * Vector3::forward(), Vector3::down(), 1e-6f));
    EXPECT_EQ((Quaternion{0, 0, 0, 0}.normalized()), Quaternion::identity());
    EXPECT_TRUE(Exactly(Quaternion{0, 0, 0, 2}.normalized(), Quaternion::identity()));
}

}  // namespace
}  // namespace EngineTesting
