// Mathf: the engine's single-precision scalar helpers: clamps, interpolation, angles, damping.
#pragma once

#include <cmath>
#include <limits>

namespace Engine
{

// Stands for the engine's float math class. Every result is IEEE single; the transcendental
// functions go through double and round once, so they differ from one libm to another only
// where the double result itself does.
class Mathf
{
public:
    Mathf() = delete;

    static constexpr float PI = 3.14159274f;
    static constexpr float Deg2Rad = PI * 2.0f / 360.0f;
    static constexpr float Rad2Deg = 1.0f / Deg2Rad;
    // The smallest positive float (a subnormal), the same on every platform built here.
    static constexpr float Epsilon = std::numeric_limits<float>::denorm_min();
    static constexpr float Infinity = std::numeric_limits<float>::infinity();
    static constexpr float NegativeInfinity = -std::numeric_limits<float>::infinity();

    static float Sin(float f) { return static_cast<float>(std::sin(static_cast<double>(f))); }
    static float Cos(float f) { return static_cast<float>(std::cos(static_cast<double>(f))); }
    static float Tan(float f) { return static_cast<float>(std::tan(static_cast<double>(f))); }
    static float Asin(float f) { return static_cast<float>(std::asin(static_cast<double>(f))); }
    static float Acos(float f) { return static_cast<float>(std::acos(static_cast<double>(f))); }
    static float Atan2(float y, float x)
    {
        return static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x)));
    }
    static float Sqrt(float f) { return std::sqrt(f); }
    static float Abs(float f) { return std::fabs(f); }
    static float Min(float a, float b) { return a < b ? a : b; }
    static float Max(float a, float b) { return a > b ? a : b; }

    static float Clamp(float value, float min, float max)
    {
        return value < min ? min : (value > max ? max : value);
    }
    static int Clamp(int value, int min, int max) { return value < min ? min : (value > max ? max : value); }
    static float Clamp01(float value) { return Clamp(value, 0.0f, 1.0f); }

    static float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
    static float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
    // Along the shorter way round, so 350 to 10 passes 0.
    static float LerpAngle(float a, float b, float t);
    // The shortest signed difference in degrees, in (-180, 180].
    static float DeltaAngle(float current, float target);
    // t wrapped into [0, length].
    static float Repeat(float t, float length);
    // Back and forth between 0 and length.
    static float PingPong(float t, float length);
    // Equal within a millionth of the larger magnitude (or a few of the smallest floats near 0).
    static bool Approximately(float a, float b);
    // Hermite ease between from and to, t clamped.
    static float SmoothStep(float from, float to, float t);
    // Where value lies between a and b, clamped to [0, 1]; 0 when a == b.
    static float InverseLerp(float a, float b, float value);
    // Steps toward target by at most maxDelta (a negative maxDelta moves away).
    static float MoveTowards(float current, float target, float maxDelta);
    // As MoveTowards, in degrees along the shorter way round.
    static float MoveTowardsAngle(float current, float target, float maxDelta);
    // The engine's critically damped spring: moves current toward target over about smoothTime
    // seconds, at most maxSpeed per second, for a step of deltaTime; currentVelocity carries the
    // spring's speed between calls. It never overshoots the target.
    static float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime,
                            float maxSpeed, float deltaTime);
    // 1 for zero and positive values, -1 for negative ones.
    static float Sign(float f) { return f >= 0.0f ? 1.0f : -1.0f; }

    // The factor 1 / (1 + x + 0.48 x^2 + 0.235 x^3) that SmoothDamp decays by in one step, with
    // its omega = 2 / smoothTime (smoothTime raised to at least 0.0001); the vector forms share it.
    struct Damping
    {
        float smoothTime;
        float omega;
        float exp;
    };
    static Damping SmoothDampStep(float smoothTime, float deltaTime);
};

}  // namespace Engine
