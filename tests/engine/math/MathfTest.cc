// Mathf: wrapping and angle helpers at their edges, and the damped spring step by step.
#include "kestrel/engine/math/Mathf.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/FloatBits.h"

namespace EngineTesting
{
namespace
{

using namespace KestrelTest;

using Engine::Mathf;

TEST(MathfTest, ConstantsAreTheFloatValues)
{
    EXPECT_EQ(Mathf::PI, static_cast<float>(3.14159265358979323846));
    // Comparing bits catches a constant that is off by a single rounding step, which a tolerance
    // would hide.
    EXPECT_EQ(std::bit_cast<uint32_t>(Mathf::Deg2Rad), 0x3c8efa35u);
    EXPECT_EQ(std::bit_cast<uint32_t>(Mathf::Rad2Deg), 0x42652ee1u);
    EXPECT_GT(Mathf::Epsilon, 0.0f);
    // Half of Epsilon rounds to zero, so Epsilon has to be the smallest positive float, a
    // denormal, and not the spacing of floats near 1.
    EXPECT_EQ(Mathf::Epsilon / 2.0f, 0.0f);
    EXPECT_TRUE(std::isinf(Mathf::Infinity));
}

TEST(MathfTest, WrappingAndAngles)
{
    struct Case
    {
        const char* what;
        float actual;
        float expected;
    };
    // The calls run while the table is built, and the loop just compares. PingPong folds a period
    // of twice the length: 4 over 3 comes back to 2, and 7 is one lap of 6 plus 1. LerpAngle does
    // not wrap its result, so halfway from 350 to 10 is 360. SmoothStep at a quarter is 3 * 0.0625
    // - 2 * 0.015625 = 0.15625.
    const Case cases[] = {
        {"Repeat inside", Mathf::Repeat(2.5f, 3.0f), 2.5f},
        {"Repeat past", Mathf::Repeat(7.0f, 3.0f), 1.0f},
        {"Repeat negative", Mathf::Repeat(-1.0f, 3.0f), 2.0f},
        {"Repeat at length", Mathf::Repeat(3.0f, 3.0f), 0.0f},
        {"PingPong up", Mathf::PingPong(1.0f, 3.0f), 1.0f},
        {"PingPong down", Mathf::PingPong(4.0f, 3.0f), 2.0f},
        {"PingPong second lap", Mathf::PingPong(7.0f, 3.0f), 1.0f},
        {"DeltaAngle across 0", Mathf::DeltaAngle(350.0f, 10.0f), 20.0f},
        {"DeltaAngle backward", Mathf::DeltaAngle(10.0f, 350.0f), -20.0f},
        {"DeltaAngle half turn", Mathf::DeltaAngle(0.0f, 180.0f), 180.0f},
        {"DeltaAngle laps", Mathf::DeltaAngle(0.0f, 725.0f), 5.0f},
        {"LerpAngle the short way", Mathf::LerpAngle(350.0f, 10.0f, 0.5f), 360.0f},
        {"LerpAngle clamps t", Mathf::LerpAngle(0.0f, 90.0f, 2.0f), 90.0f},
        {"MoveTowardsAngle steps", Mathf::MoveTowardsAngle(350.0f, 10.0f, 5.0f), 355.0f},
        {"MoveTowardsAngle arrives", Mathf::MoveTowardsAngle(350.0f, 10.0f, 30.0f), 10.0f},
        {"MoveTowards steps", Mathf::MoveTowards(1.0f, -3.0f, 1.5f), -0.5f},
        {"MoveTowards arrives", Mathf::MoveTowards(1.0f, 2.0f, 5.0f), 2.0f},
        {"MoveTowards away", Mathf::MoveTowards(1.0f, 2.0f, -1.0f), 0.0f},
        {"InverseLerp", Mathf::InverseLerp(2.0f, 6.0f, 3.0f), 0.25f},
        {"InverseLerp clamps", Mathf::InverseLerp(2.0f, 6.0f, 9.0f), 1.0f},
        {"InverseLerp equal ends", Mathf::InverseLerp(2.0f, 2.0f, 9.0f), 0.0f},
        {"Lerp clamps", Mathf::Lerp(1.0f, 3.0f, -1.0f), 1.0f},
        {"LerpUnclamped", Mathf::LerpUnclamped(1.0f, 3.0f, 1.5f), 4.0f},
        {"SmoothStep middle", Mathf::SmoothStep(0.0f, 10.0f, 0.5f), 5.0f},
        {"SmoothStep quarter", Mathf::SmoothStep(0.0f, 1.0f, 0.25f), 0.15625f},
        {"SmoothStep clamps", Mathf::SmoothStep(2.0f, 4.0f, 3.0f), 4.0f},
        {"Clamp01", Mathf::Clamp01(-0.5f), 0.0f},
        {"Sign of 0", Mathf::Sign(0.0f), 1.0f},
        {"Sign of -0.1", Mathf::Sign(-0.1f), -1.0f},
    };
    for (const Case& c : cases)
    {
        EXPECT_TRUE(Exactly(c.actual, c.expected)) << c.what;
    }
    EXPECT_EQ(Mathf::Clamp(7, 0, 5), 5);
}

TEST(MathfTest, ApproximatelyIsRelativeWithAFloorNearZero)
{
    // The sum rounds to the next float above 1, so this pair is one step apart. The pair below
    // differs by about 1e-5, which is already too much.
    EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0f + 1e-7f));
    EXPECT_FALSE(Mathf::Approximately(1.0f, 1.00001f));
    // Half a unit at a million is a relative difference of 5e-7. The same absolute gap near 1
    // would be far outside the tolerance.
    EXPECT_TRUE(Mathf::Approximately(1e6f, 1e6f + 0.5f));
    // Near zero a relative tolerance shrinks to nothing, so a few multiples of Epsilon are
    // accepted instead. That floor is tiny: even 1e-30 counts as different from 0.
    EXPECT_TRUE(Mathf::Approximately(0.0f, Mathf::Epsilon * 7.0f));
    EXPECT_FALSE(Mathf::Approximately(0.0f, 1e-30f));
}

// Expected bits: the same steps in double, rounded to single after every operation.
TEST(MathfTest, SmoothDampStepsMatchTheSinglePrecisionSpring)
{
    // One entry holds the float bits of value and velocity expected after a step.
    struct Step
    {
        uint32_t value;
        uint32_t velocity;
    };
    struct Case
    {
        const char* what;
        float start, target, smoothTime, maxSpeed, deltaTime;
        std::vector<Step> steps;
    };
    // The cases cover an unlimited spring, one with limited speed, and one with a time step longer
    // than the smoothing time. In the first step the cap reduces the move from about 0.0559 to
    // about 0.0084. The long steps reach about 9.976 and then 9.998, approaching 10 without
    // passing it.
    const Case cases[] = {
        {"free",
         0.0f,
         10.0f,
         0.3f,
         Mathf::Infinity,
         1.0f / 60.0f,
         {{0x3d650d00, 0x40d423f0},
          {0x3e577680, 0x413ddbd3},
          {0x3ee26200, 0x417ee03e},
          {0x3f3bb3c0, 0x41981205},
          {0x3f88c6e0, 0x41aa1f5d}}},
        {"capped at 5 per second",
         0.0f,
         10.0f,
         0.3f,
         5.0f,
         1.0f / 60.0f,
         {{0x3c096e00, 0x3f7e9187}, {0x3d017820, 0x3fe48acd}, {0x3d8874f0, 0x401a8c3c}}},
        {"long steps",
         9.9f,
         10.0f,
         0.3f,
         Mathf::Infinity,
         0.5f,
         {{0x411f9f61, 0x3df7be2e}, {0x411ff6b2, 0x3c57c85f}}},
    };
    for (const Case& c : cases)
    {
        float value = c.start;
        // Value and velocity are carried from step to step, and SmoothDamp updates the velocity
        // through its reference argument. A rounding difference in one step therefore feeds into
        // the later ones, so the first failing step is the one to look at.
        float velocity = 0.0f;
        for (size_t i = 0; i < c.steps.size(); ++i)
        {
            value = Mathf::SmoothDamp(value, c.target, velocity, c.smoothTime, c.maxSpeed, c.deltaTime);
            EXPECT_TRUE(Exactly(value, FromBits(c.steps[i].value))) << c.what << " step " << i;
            EXPECT_TRUE(Exactly(velocity, FromBits(c.steps[i].velocity))) << c.what << " step " << i;
        }
    }
}

TEST(MathfTest, SmoothDampStopsOnTheTargetInsteadOfOvershooting)
{
    // A speed of 50 towards a target just 0.1 away would carry the value past it within the step.
    // The result must be exactly 10, and the velocity is cleared so that the next step does not
    // move off again.
    float velocity = 50.0f;
    EXPECT_EQ(Mathf::SmoothDamp(9.9f, 10.0f, velocity, 0.3f, Mathf::Infinity, 0.1f), 10.0f);
    EXPECT_EQ(velocity, 0.0f);
    // Standing on the target with no time passing keeps a finite velocity.
    velocity = 0.0f;
    // Dividing zero distance by zero time would give NaN, which the velocity check below would
    // reject because NaN equals nothing.
    EXPECT_EQ(Mathf::SmoothDamp(10.0f, 10.0f, velocity, 0.3f, Mathf::Infinity, 0.0f), 10.0f);
    EXPECT_EQ(velocity, 0.0f);
}

}  // namespace
}  // namespace EngineTesting
