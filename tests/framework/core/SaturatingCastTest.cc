// SaturatingCast: in-range values are cut toward zero, the rest stop at the ends, NaN is 0.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "kestrel/framework/core/SaturatingCast.h"

namespace
{

using VEX::Kestrel::Core::SaturatingCast;

constexpr int kMax = std::numeric_limits<int>::max();
constexpr int kMin = std::numeric_limits<int>::min();

TEST(SaturatingCast, FloatsToInt)
{
    const float inf = std::numeric_limits<float>::infinity();
    // The last case is 2^31 - 128, the largest float below 2^31, and must come through unchanged
    // rather than be clamped.
    const struct
    {
        float value;
        int expected;
    } cases[] = {
        {2.9f, 2},
        {-2.9f, -2},
        {0.0f, 0},
        {std::numeric_limits<float>::quiet_NaN(), 0},
        {inf, kMax},
        {-inf, kMin},
        {2147483648.0f, kMax},  // 2^31: the first float past the range
        {-2147483648.0f, kMin},
        {3e9f, kMax},
        {-3e9f, kMin},
        {2147483520.0f, 2147483520},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(SaturatingCast<int>(c.value), c.expected) << c.value;
    }
}

TEST(SaturatingCast, DoublesToInt64AndIntegersToInt)
{
    // The int64_t range ends near 9.22e18, so 9.3e18 lies just outside it.
    EXPECT_EQ(SaturatingCast<int64_t>(9.3e18), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(SaturatingCast<int64_t>(-9.3e18), std::numeric_limits<int64_t>::min());
    // The product is 2^32 + 1, which a double holds exactly but a float or an int could not.
    EXPECT_EQ(SaturatingCast<int64_t>(2147483648.5 * 2), int64_t{4294967297});
    // The low 32 bits of 2^40 are all zero, so plain truncation would give 0 instead of the
    // maximum.
    EXPECT_EQ(SaturatingCast<int>(int64_t{1} << 40), kMax);
    EXPECT_EQ(SaturatingCast<int>(-(int64_t{1} << 40)), kMin);
    EXPECT_EQ(SaturatingCast<int>(int64_t{-7}), -7);
    // Read as a signed 64-bit number this value would be negative and end at the wrong limit.
    EXPECT_EQ(SaturatingCast<int>(uint64_t{1} << 63), kMax);
}

}  // namespace
