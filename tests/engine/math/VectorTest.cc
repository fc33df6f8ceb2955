// Vector2, Vector3, Vector4: normalising at the edges of float range, angles and their signs in
// the left-handed world, projections, stepping and the damped spring.
#include <gtest/gtest.h>

#include <cmath>

#include "kestrel/engine/math/Vector2.h"
#include "kestrel/engine/math/Vector3.h"
#include "kestrel/engine/math/Vector4.h"
#include "support/FloatBits.h"

namespace EngineTesting
{
namespace
{

using namespace KestrelTest;

using Engine::Mathf;
using Engine::Vector2;
using Engine::Vector3;
using Engine::Vector4;

// Runs the three vector types through small worked inputs and compares the results with
// hand-computed values or with exact single-precision bits. The tests are independent and share no
// state; those with many inputs loop over a local table and name the failing row. Inputs that
// would break a naive formula sit beside ordinary ones: zero or tiny lengths, squares outside
// float range, opposite directions, a zero normal, a zero time step. The damped spring is the one
// calculation that carries state, because each call takes the value and velocity left by the call
// before.
TEST(VectorTest, NormalisingNeverGivesNaN)
{
    struct Case
    {
        const char* what;
        Vector3 input;
        Vector3 expected;
    };
    // A length at or below the epsilon gives zero, so kEpsilon itself fails where 1.1e-5 passes.
    // In the overflow row 3 * 2^100 squared is 9 * 2^200, beyond the float limit near 2^128, yet
    // the result must still be 0.6 and 0.8. Infinity divided by its own length would be NaN, hence
    // the zero expected there.
    const Case cases[] = {
        {"3-4-5", {3, 4, 0}, {FromBits(0x3f19999a), FromBits(0x3f4ccccd), 0}},
        {"diagonal", {1, 1, 1}, {FromBits(0x3f13cd3a), FromBits(0x3f13cd3a), FromBits(0x3f13cd3a)}},
        {"just above the epsilon", {1.1e-5f, 0, 0}, {1, 0, 0}},
        {"at the epsilon", {Vector3::kEpsilon, 0, 0}, {0, 0, 0}},
        {"squares underflow", {1e-20f, 1e-20f, 1e-20f}, {0, 0, 0}},
        {"zero", {0, 0, 0}, {0, 0, 0}},
        {"squares overflow",
         {std::ldexp(3.0f, 100), std::ldexp(4.0f, 100), 0},
         {FromBits(0x3f19999a), FromBits(0x3f4ccccd), 0}},
        {"not finite", {Mathf::Infinity, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        // The copying and the in-place form must agree to the bit, so a change to one has to be
        // made in the other.
        EXPECT_TRUE(Exactly(c.input.normalized(), c.expected)) << c.what;
        Vector3 inPlace = c.input;
        inPlace.Normalize();
        EXPECT_TRUE(Exactly(inPlace, c.expected)) << c.what;
    }
    EXPECT_EQ((Vector2{1e-6f, 0}.normalized()), Vector2::zero());
    EXPECT_EQ((Vector2{0, -2}.normalized()), Vector2::down());
    EXPECT_EQ((Vector4{0, 0, 1e-6f, 0}.normalized()), Vector4::zero());
    EXPECT_EQ((Vector4{0, 0, 0, 8}.normalized()), (Vector4{0, 0, 0, 1}));
}

TEST(VectorTest, CrossAndSignedAnglesFollowTheLeftHandedWorld)
{
    EXPECT_EQ(Vector3::Cross(Vector3::right(), Vector3::up()), Vector3::forward());
    EXPECT_EQ(Vector3::Cross(Vector3::up(), Vector3::forward()), Vector3::right());
    struct Case
    {
        Vector3 from, to, axis;
        float expected;
    };
    // The sign tells whether the cross product of from and to points along the axis or against it:
    // forward x right is up, so +90 about up, and swapping the two gives -90. {1, 2, 3} x {-2,
    // 0.5, 1} has y = 3 * -2 - 1 * 1 = -7, hence the negative angle of about 76.5 degrees.
    // Opposite vectors have a zero cross product and count as +180. A zero or 1e-16 long vector
    // has no usable direction and gives 0.
    const Case cases[] = {
        {Vector3::forward(), Vector3::right(), Vector3::up(), 90.0f},
        {Vector3::right(), Vector3::forward(), Vector3::up(), -90.0f},
        {Vector3::right(), {1, 1, 0}, Vector3::forward(), 45.0f},
        {Vector3::right(), Vector3::left(), Vector3::up(), 180.0f},
        {{1, 2, 3}, {-2, 0.5f, 1}, Vector3::up(), -FromBits(0x429904d9)},
        {Vector3::zero(), Vector3::right(), Vector3::up(), 0.0f},
        {{1e-16f, 0, 0}, Vector3::up(), Vector3::forward(), 0.0f},
    };
    for (const Case& c : cases)
    {
        EXPECT_TRUE(Exactly(Vector3::SignedAngle(c.from, c.to, c.axis), c.expected)) << c.expected;
        // The unsigned angle must be the same float without its sign, whatever the axis.
        EXPECT_TRUE(Exactly(Vector3::Angle(c.from, c.to), std::abs(c.expected))) << c.expected;
    }
    EXPECT_EQ(Vector2::SignedAngle(Vector2::right(), Vector2::up()), 90.0f);
    EXPECT_EQ(Vector2::SignedAngle(Vector2::up(), Vector2::right()), -90.0f);
}

TEST(VectorTest, ProjectionsAndReflection)
{
    // The normal need not have unit length: dot 6 over squared length 4 is 1.5, and 1.5 * {0, 2,
    // 0} is {0, 3, 0}. The plane projection is what remains of the input after that part is taken
    // away.
    EXPECT_EQ(Vector3::Project({2, 3, 4}, {0, 2, 0}), (Vector3{0, 3, 0}));
    EXPECT_EQ(Vector3::ProjectOnPlane({2, 3, 4}, {0, 2, 0}), (Vector3{2, 0, 4}));
    // A zero normal projects to nothing and leaves the plane projection alone.
    EXPECT_EQ(Vector3::Project({2, 3, 4}, Vector3::zero()), Vector3::zero());
    EXPECT_EQ(Vector3::ProjectOnPlane({2, 3, 4}, Vector3::zero()), (Vector3{2, 3, 4}));
    // The part along the normal is turned round: dot is -1, so 2 * up is added and y goes from -1
    // to 1.
    EXPECT_EQ(Vector3::Reflect({1, -1, 0}, Vector3::up()), (Vector3{1, 1, 0}));
    EXPECT_EQ(Vector2::Reflect({1, -1}, Vector2::up()), (Vector2{1, 1}));
    EXPECT_EQ(Vector4::Project({1, 2, 3, 4}, {0, 0, 0, 2}), (Vector4{0, 0, 0, 4}));
}

TEST(VectorTest, SteppingAndClamping)
{
    // The distance is 5, so a step of 2.5 covers half of it; a step of 6 stops at the target
    // instead of passing it.
    EXPECT_EQ(Vector3::MoveTowards(Vector3::zero(), {3, 4, 0}, 2.5f), (Vector3{1.5f, 2, 0}));
    EXPECT_EQ(Vector3::MoveTowards(Vector3::zero(), {3, 4, 0}, 6.0f), (Vector3{3, 4, 0}));
    // With no distance left there is no direction to step in, so even a negative step returns the
    // target and not NaN.
    EXPECT_EQ(Vector3::MoveTowards({1, 1, 1}, {1, 1, 1}, -1.0f), (Vector3{1, 1, 1}));
    EXPECT_EQ(Vector2::MoveTowards(Vector2::zero(), {0, 4}, 1.0f), Vector2::up());
    EXPECT_EQ(Vector4::MoveTowards(Vector4::zero(), {0, 0, 0, 4}, 1.0f), (Vector4{0, 0, 0, 1}));
    // Length 5 is cut to 2 by the factor 0.4, giving 1.2 and 1.6. A length equal to the limit is
    // left as it is.
    EXPECT_TRUE(Exactly(Vector3::ClampMagnitude({3, 4, 0}, 2.0f), Vector3{FromBits(0x3f99999a), 1.6f, 0}));
    EXPECT_EQ(Vector3::ClampMagnitude({3, 4, 0}, 5.0f), (Vector3{3, 4, 0}));
    // Lerp holds the parameter at 1 and so ends at the target; the unclamped form goes on to 1.5
    // times the way.
    EXPECT_EQ(Vector3::Lerp({0, 0, 0}, {2, 4, 8}, 1.5f), (Vector3{2, 4, 8}));
    EXPECT_EQ(Vector3::LerpUnclamped({0, 0, 0}, {2, 4, 8}, 1.5f), (Vector3{3, 6, 12}));
    EXPECT_EQ(Vector3::Scale({1, 2, 3}, {2, 3, 4}), (Vector3{2, 6, 12}));
    EXPECT_EQ(Vector3::Min({1, 5, 3}, {2, 3, 4}), (Vector3{1, 3, 3}));
    EXPECT_EQ(Vector3::Max({1, 5, 3}, {2, 3, 4}), (Vector3{2, 5, 4}));
    EXPECT_EQ(Vector3::Distance({1, 1, 1}, {4, 5, 1}), 5.0f);
    EXPECT_EQ((Vector2{2, 3} * Vector2{4, 5}), (Vector2{8, 15}));
    EXPECT_EQ((2.0f * Vector3{1, 2, 3} - Vector3{1, 1, 1}) / 2.0f, (Vector3{0.5f, 1.5f, 2.5f}));
    EXPECT_EQ(-Vector3::one(), (Vector3{-1, -1, -1}));
}

// Expected bits: the same steps in double, rounded to single after every operation. The speed
// cap of 6 with a smooth time of 0.25 limits the change to 1.5 units, well below the distance.
TEST(VectorTest, SmoothDampStepsWithTheChangeCappedByLength)
{
    const Vector3 target{-4, 0.5f, 8};
    // Each row holds the value and the velocity after one step. The cap shortens the change
    // without turning it: the way to the target is {-5, -1.5, 5}, and each velocity keeps that 10
    // : 3 : 10 proportion.
    const Vector3 expected[][2] = {
        {{FromBits(0x3f7825a6), FromBits(0x3ffed272), FromBits(0x4041f698)},
         {FromBits(0xbfd910cc), FromBits(0xbf023d47), FromBits(0x3fd910cc)}},
        {{FromBits(0x3f653517), FromBits(0x3ffbfb2a), FromBits(0x4046b2bd)},
         {FromBits(0xc0298288), FromBits(0xbf4b6970), FromBits(0x40298288)}},
        {{FromBits(0x3f4c09f1), FromBits(0x3ff834b1), FromBits(0x404cfd86)},
         {FromBits(0xc04bc4c9), FromBits(0xbf7485bf), FromBits(0x404bc4c9)}},
    };
    Vector3 value{1, 2, 3};
    Vector3 velocity;
    for (const auto& step : expected)
    {
        value = Vector3::SmoothDamp(value, target, velocity, 0.25f, 6.0f, 1.0f / 30.0f);
        EXPECT_TRUE(Exactly(value, step[0]));
        EXPECT_TRUE(Exactly(velocity, step[1]));
    }

    // At 100 units a second the 0.1 still to go would be overshot within the step, so the value
    // lands on the target and the velocity drops to zero.
    Vector3 fast{0, 0, 100};
    EXPECT_EQ(Vector3::SmoothDamp({0, 0, 9.9f}, {0, 0, 10}, fast, 0.3f, Mathf::Infinity, 0.1f),
              (Vector3{0, 0, 10}));
    EXPECT_EQ(fast, Vector3::zero());
    // A zero time step at the target must not turn 0 / 0 into NaN in the value or the velocity.
    Vector2 still;
    EXPECT_EQ(Vector2::SmoothDamp({1, 1}, {1, 1}, still, 0.3f, Mathf::Infinity, 0.0f), (Vector2{1, 1}));
    EXPECT_EQ(still, Vector2::zero());
}

}  // namespace
}  // namespace EngineTesting
