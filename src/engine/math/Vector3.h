// Vector3: three floats: positions, directions, scales and Euler angles in the y-up world.
#pragma once

#include "kestrel/engine/math/Mathf.h"
#include "kestrel/engine/math/VectorOps.h"

namespace Engine
{

// Stands for the engine's 3D vector, in a left-handed world: x right, y up, z forward.
// == compares exactly (scene values and tests rely on that); use Approximately-style checks
// where a tolerance is meant.
struct Vector3
{
    // Shorter than this, a vector normalises to zero.
    static constexpr float kEpsilon = 0.00001f;
    static constexpr float kEpsilonNormalSqrt = 1e-15f;

    float x = 0;
    float y = 0;
    float z = 0;

    static constexpr Vector3 zero() { return {0, 0, 0}; }
    static constexpr Vector3 one() { return {1, 1, 1}; }
    static constexpr Vector3 up() { return {0, 1, 0}; }
    static constexpr Vector3 down() { return {0, -1, 0}; }
    static constexpr Vector3 left() { return {-1, 0, 0}; }
    static constexpr Vector3 right() { return {1, 0, 0}; }
    static constexpr Vector3 forward() { return {0, 0, 1}; }
    static constexpr Vector3 back() { return {0, 0, -1}; }

    bool operator==(const Vector3&) const = default;

    constexpr Vector3 operator+(Vector3 b) const { return {x + b.x, y + b.y, z + b.z}; }
    constexpr Vector3 operator-(Vector3 b) const { return {x - b.x, y - b.y, z - b.z}; }
    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    constexpr Vector3 operator*(float d) const { return {x * d, y * d, z * d}; }
    constexpr Vector3 operator/(float d) const { return {x / d, y / d, z / d}; }
    constexpr Vector3& operator+=(Vector3 b) { return *this = *this + b; }
    constexpr Vector3& operator-=(Vector3 b) { return *this = *this - b; }
    constexpr Vector3& operator*=(float d) { return *this = *this * d; }
    constexpr Vector3& operator/=(float d) { return *this = *this / d; }

    float sqrMagnitude() const { return x * x + y * y + z * z; }
    float magnitude() const { return Mathf::Sqrt(sqrMagnitude()); }
    // Unit length, or zero when shorter than kEpsilon (never NaN).
    Vector3 normalized() const { return detail::Normalized(*this); }
    void Normalize() { *this = normalized(); }

    static constexpr float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    static constexpr Vector3 Cross(Vector3 a, Vector3 b)
    {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static constexpr Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static Vector3 Min(Vector3 a, Vector3 b)
    {
        return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Min(a.z, b.z)};
    }
    static Vector3 Max(Vector3 a, Vector3 b)
    {
        return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y), Mathf::Max(a.z, b.z)};
    }
    static float Distance(Vector3 a, Vector3 b) { return (a - b).magnitude(); }
    static Vector3 Lerp(Vector3 a, Vector3 b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }
    static Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t)
    {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
    }
    // The vector shortened to maxLength when longer.
    static Vector3 ClampMagnitude(Vector3 vector, float maxLength)
    {
        return detail::ClampMagnitude(vector, maxLength);
    }
    // The part of vector along onNormal; zero for a zero normal.
    static Vector3 Project(Vector3 vector, Vector3 onNormal) { return detail::Project(vector, onNormal); }
    // The part of vector across planeNormal; the vector itself for a zero normal.
    static Vector3 ProjectOnPlane(Vector3 vector, Vector3 planeNormal)
    {
        return vector - Project(vector, planeNormal);
    }
    // inDirection mirrored by the plane of the unit inNormal.
    static Vector3 Reflect(Vector3 inDirection, Vector3 inNormal)
    {
        return detail::Reflect(inDirection, inNormal);
    }
    // The unsigned angle in degrees, 0 to 180; 0 when either is (nearly) zero.
    static float Angle(Vector3 from, Vector3 to) { return detail::Angle(from, to); }
    // Angle, positive when turning `from` toward `to` is a positive turn about axis as
    // Quaternion::AngleAxis turns (+90 about up takes forward to right), else negative.
    static float SignedAngle(Vector3 from, Vector3 to, Vector3 axis)
    {
        return Angle(from, to) * Mathf::Sign(Dot(axis, Cross(from, to)));
    }
    // Moves current toward target by at most maxDistanceDelta.
    static Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDistanceDelta)
    {
        return detail::MoveTowards(current, target, maxDistanceDelta);
    }
    // Mathf::SmoothDamp for vectors: the change is capped by length, the overshoot test is along
    // the way to the target.
    static Vector3 SmoothDamp(Vector3 current, Vector3 target, Vector3& currentVelocity, float smoothTime,
                              float maxSpeed, float deltaTime)
    {
        return detail::SmoothDamp(current, target, currentVelocity, smoothTime, maxSpeed, deltaTime);
    }
};

constexpr Vector3 operator*(float d, Vector3 v)
{
    return v * d;
}

}  // namespace Engine
