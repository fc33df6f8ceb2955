// Quaternion: a rotation in the left-handed y-up world, built from and read as Euler angles.
#pragma once

#include "kestrel/engine/math/Vector3.h"

namespace Engine
{

// Stands for the engine's rotation value. Euler angles are degrees, applied about z, then x,
// then y (so yaw about y is outermost); a positive angle about an axis turns as the left hand
// curls with the thumb along it (+90 about up takes forward to right). The operations expect
// unit quaternions, as every rotation made here is. == compares exactly.
struct Quaternion
{
    // Two rotations whose dot product is above 1 - kEpsilon count as the same.
    static constexpr float kEpsilon = 0.000001f;

    float x = 0;
    float y = 0;
    float z = 0;
    float w = 1;

    static constexpr Quaternion identity() { return {0, 0, 0, 1}; }

    bool operator==(const Quaternion&) const = default;

    // The rotation `b` followed by the rotation `*this` (b is applied first to a vector).
    constexpr Quaternion operator*(Quaternion b) const
    {
        return {w * b.x + x * b.w + y * b.z - z * b.y, w * b.y + y * b.w + z * b.x - x * b.z,
                w * b.z + z * b.w + x * b.y - y * b.x, w * b.w - x * b.x - y * b.y - z * b.z};
    }
    // The point turned by this rotation.
    Vector3 operator*(Vector3 point) const;

    static constexpr float Dot(Quaternion a, Quaternion b)
    {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }
    // The opposite rotation (the conjugate, exact for a unit quaternion).
    static constexpr Quaternion Inverse(Quaternion q) { return {-q.x, -q.y, -q.z, q.w}; }
    // Unit length; identity for a zero quaternion.
    Quaternion normalized() const;
    void Normalize() { *this = normalized(); }
    static Quaternion Normalize(Quaternion q) { return q.normalized(); }

    // The rotation by z degrees about z, then x about x, then y about y.
    static Quaternion Euler(float x, float y, float z);
    static Quaternion Euler(Vector3 angles) { return Euler(angles.x, angles.y, angles.z); }
    // The angles Euler would take to make this rotation, each in [0, 360). At x = +-90 (looking
    // straight down or up) z is 0 and y carries the whole turn about the vertical.
    Vector3 eulerAngles() const;

    // angle degrees about axis; identity for a (nearly) zero axis.
    static Quaternion AngleAxis(float angle, Vector3 axis);
    // The angle in degrees (0 to 360) and the unit axis; the axis is x for (nearly) no rotation.
    void ToAngleAxis(float& angle, Vector3& axis) const;
    // The rotation whose forward (z) is along `forward` and whose up (y) is as near `upwards` as
    // forward allows. A zero forward gives identity; an up along forward gives the shortest turn
    // from z to forward.
    static Quaternion LookRotation(Vector3 forward, Vector3 upwards = Vector3::up());
    // The shortest turn taking the direction `from` to the direction `to`; identity when either
    // is zero.
    static Quaternion FromToRotation(Vector3 from, Vector3 to);

    // Along the shorter arc, at constant speed, t clamped to [0, 1]; t = 0 gives a and t = 1 gives
    // b (or -b, the same rotation, when a and b lie on opposite hemispheres).
    static Quaternion Slerp(Quaternion a, Quaternion b, float t)
    {
        return SlerpUnclamped(a, b, Mathf::Clamp01(t));
    }
    static Quaternion SlerpUnclamped(Quaternion a, Quaternion b, float t);
    // Component-wise along the shorter arc and normalised: faster than Slerp, not at constant speed.
    static Quaternion Lerp(Quaternion a, Quaternion b, float t)
    {
        return LerpUnclamped(a, b, Mathf::Clamp01(t));
    }
    static Quaternion LerpUnclamped(Quaternion a, Quaternion b, float t);
    // Turns from toward to by at most maxDegreesDelta (a negative value turns away).
    static Quaternion RotateTowards(Quaternion from, Quaternion to, float maxDegreesDelta);
    // The angle in degrees (0 to 180) of the turn from a to b.
    static float Angle(Quaternion a, Quaternion b);
};

}  // namespace Engine
