// FloatBits: exact and ULP comparisons of single-precision results, and printers of the engine
// math values, for the tests of the math and of what is built on it.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <sstream>

#include "kestrel/engine/math/Quaternion.h"
#include "kestrel/engine/math/Vector2.h"
#include "kestrel/engine/math/Vector3.h"
#include "kestrel/engine/math/Vector4.h"

// Readable failure messages for the math values (found by argument lookup).
namespace Engine
{
inline void PrintTo(const Vector2& v, std::ostream* os)
{
    *os << "(" << v.x << ", " << v.y << ")";
}
inline void PrintTo(const Vector3& v, std::ostream* os)
{
    *os << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}
inline void PrintTo(const Vector4& v, std::ostream* os)
{
    *os << "(" << v.x << ", " << v.y << ", " << v.z << ", " << v.w << ")";
}
inline void PrintTo(const Quaternion& q, std::ostream* os)
{
    *os << "(" << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ")";
}
}  // namespace Engine

namespace KestrelTest
{

inline float FromBits(uint32_t bits)
{
    return std::bit_cast<float>(bits);
}

// Steps between two floats along the number line (0 for equal bits; -0 and 0 are one apart).
inline int64_t UlpDistance(float a, float b)
{
    auto ordered = [](float f)
    {
        const int64_t bits = std::bit_cast<int32_t>(f);
        return bits < 0 ? -(bits & 0x7fffffff) - 1 : bits;
    };
    return std::llabs(ordered(a) - ordered(b));
}

// The value's floats in order (x, y, z, w); every math value is plain floats.
template <class T>
std::array<float, sizeof(T) / sizeof(float)> Parts(T value)
{
    return std::bit_cast<std::array<float, sizeof(T) / sizeof(float)>>(value);
}

// Every component of actual within ulps of expected's.
template <class T>
::testing::AssertionResult Within(T actual, T expected, int ulps)
{
    const auto a = Parts(actual);
    const auto e = Parts(expected);
    for (size_t i = 0; i < a.size(); ++i)
    {
        if (UlpDistance(a[i], e[i]) > ulps)
        {
            std::ostringstream message;
            message.precision(9);
            message << "component " << i << ": " << a[i] << " (0x" << std::hex
                    << std::bit_cast<uint32_t>(a[i]) << ") vs expected " << e[i] << " (0x"
                    << std::bit_cast<uint32_t>(e[i]) << std::dec << "), more than " << ulps << " ulp apart";
            return ::testing::AssertionFailure() << message.str();
        }
    }
    return ::testing::AssertionSuccess();
}

// Same bits.
template <class T>
::testing::AssertionResult Exactly(T actual, T expected)
{
    return Within(actual, expected, 0);
}

// Absolute closeness, for results whose expected value is a rounded decimal.
inline ::testing::AssertionResult Near(Engine::Vector3 actual, Engine::Vector3 expected, float tolerance)
{
    const Engine::Vector3 d = actual - expected;
    if (std::abs(d.x) <= tolerance && std::abs(d.y) <= tolerance && std::abs(d.z) <= tolerance)
    {
        return ::testing::AssertionSuccess();
    }
    std::ostringstream message;
    message.precision(9);
    message << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") vs expected (" << expected.x
            << ", " << expected.y << ", " << expected.z << "), tolerance " << tolerance;
    return ::testing::AssertionFailure() << message.str();
}

}  // namespace KestrelTest
