// Quaternion: rotations. Angles that need a trigonometric function are worked out in double and
// rounded once, which keeps the float results the same across libms and close to exact.
#include "kestrel/engine/math/Quaternion.h"

#include <cmath>

#include "kestrel/engine/math/Matrix4x4.h"

namespace Engine
{

namespace
{

constexpr double kDeg2Rad = 3.14159265358979323846 / 180.0;
constexpr double kRad2Deg = 180.0 / 3.14159265358979323846;

// Degrees into [0, 360) in float; -0 becomes 0.
float WrapDegrees(double degrees)
{
    double wrapped = std::fmod(degrees, 360.0);
    if (wrapped < 0.0)
    {
        wrapped += 360.0;
    }
    const float rounded = static_cast<float>(wrapped);
    return rounded >= 360.0f ? 0.0f : rounded + 0.0f;
}

// The rotation whose matrix has the orthonormal columns right, up and forward.
Quaternion FromBasis(Vector3 right, Vector3 up, Vector3 forward)
{
    const float m00 = right.x, m10 = right.y, m20 = right.z;
    const float m01 = up.x, m11 = up.y, m21 = up.z;
    const float m02 = forward.x, m12 = forward.y, m22 = forward.z;
    const float trace = m00 + m11 + m22;
    Quaternion q;
    // Divide by the largest component, so nothing small is divided by.
    if (trace > 0.0f)
    {
        const float s = Mathf::Sqrt(trace + 1.0f) * 2.0f;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    }
    else if (m00 > m11 && m00 > m22)
    {
        const float s = Mathf::Sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    }
    else if (m11 > m22)
    {
        const float s = Mathf::Sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    }
    else
    {
        const float s = Mathf::Sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.normalized();
}

}  // namespace

Vector3 Quaternion::operator*(Vector3 point) const
{
    return Matrix4x4::Rotate(*this).MultiplyVector(point);
}

Quaternion Quaternion::normalized() const
{
    const float length = Mathf::Sqrt(Dot(*this, *this));
    if (length < Mathf::Epsilon)
    {
        return identity();
    }
    return {x / length, y / length, z / length, w / length};
}

Quaternion Quaternion::Euler(float x, float y, float z)
{
    const double hx = x * kDeg2Rad * 0.5, hy = y * kDeg2Rad * 0.5, hz = z * kDeg2Rad * 0.5;
    const double cx = std::cos(hx), sx = std::sin(hx);
    const double cy = std::cos(hy), sy = std::sin(hy);
    const double cz = std::cos(hz), sz = std::sin(hz);
    // (about y) * (about x) * (about z), multiplied out.
    return {static_cast<float>(cy * sx * cz + sy * cx * sz), static_cast<float>(sy * cx * cz - cy * sx * sz),
            static_cast<float>(cy * cx * sz - sy * sx * cz), static_cast<float>(cy * cx * cz + sy * sx * sz)};
}

Vector3 Quaternion::eulerAngles() const
{
    const double qx = x, qy = y, qz = z, qw = w;
    // The rotation matrix entries the angles come from; the matrix is (about y)(about x)(about z).
    const double m12 = 2.0 * (qy * qz - qw * qx);
    const double m10 = 2.0 * (qx * qy + qw * qz);
    const double m11 = 1.0 - 2.0 * (qx * qx + qz * qz);
    const double m02 = 2.0 * (qx * qz + qw * qy);
    const double m22 = 1.0 - 2.0 * (qx * qx + qy * qy);
    const double cosX = std::sqrt(m10 * m10 + m11 * m11);
    const double angleX = std::atan2(-m12, cosX);
    double angleY = 0.0;
    double angleZ = 0.0;
    // Below this cos x, the float components' rounding (about 1e-7) would decide z: treat the
    // rotation as looking straight down or up and give the turn to y.
    if (cosX > 0.0003)
    {
        angleY = std::atan2(m02, m22);
        angleZ = std::atan2(m10, m11);
    }
    else
    {
        const double m00 = 1.0 - 2.0 * (qy * qy + qz * qz);
        const double m20 = 2.0 * (qx * qz - qw * qy);
        angleY = std::atan2(-m20, m00);
    }
    return {WrapDegrees(angleX * kRad2Deg), WrapDegrees(angleY * kRad2Deg), WrapDegrees(angleZ * kRad2Deg)};
}

Quaternion Quaternion::AngleAxis(float angle, Vector3 axis)
{
    const Vector3 unit = axis.normalized();
    if (unit == Vector3::zero())
    {
        return identity();
    }
    const double half = angle * kDeg2Rad * 0.5;
    const float s = static_cast<float>(std::sin(half));
    return {unit.x * s, unit.y * s, unit.z * s, static_cast<float>(std::cos(half))};
}

void Quaternion::ToAngleAxis(float& angle, Vector3& axis) const
{
    const Quaternion q = normalized();
    const double s = std::sqrt(double(q.x) * q.x + double(q.y) * q.y + double(q.z) * q.z);
    angle = static_cast<float>(2.0 * std::atan2(s, double(q.w)) * kRad2Deg);
    if (s < 0.000001)
    {
        axis = Vector3::right();
        return;
    }
    axis = {static_cast<float>(q.x / s), static_cast<float>(q.y / s), static_cast<float>(q.z / s)};
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 upwards)
{
    const Vector3 f = forward.normalized();
    if (f == Vector3::zero())
    {
        return identity();
    }
    const Vector3 r = Vector3::Cross(upwards, f).normalized();
    if (r == Vector3::zero())
    {
        return FromToRotation(Vector3::forward(), f);
    }
    return FromBasis(r, Vector3::Cross(f, r), f);
}

Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to)
{
    const Vector3 a = from.normalized();
    const Vector3 b = to.normalized();
    if (a == Vector3::zero() || b == Vector3::zero())
    {
        return identity();
    }
    const float cosine = Vector3::Dot(a, b);
    if (cosine < -1.0f + kEpsilon)
    {
        // Opposite: half a turn about any axis across a.
        Vector3 axis = Vector3::Cross(Vector3::right(), a);
        if (axis.sqrMagnitude() < kEpsilon)
        {
            axis = Vector3::Cross(Vector3::up(), a);
        }
        return AngleAxis(180.0f, axis);
    }
    // The half-way quaternion: (a x b, 1 + a.b) normalised.
    const Vector3 c = Vector3::Cross(a, b);
    return Quaternion{c.x, c.y, c.z, 1.0f + cosine}.normalized();
}

Quaternion Quaternion::SlerpUnclamped(Quaternion a, Quaternion b, float t)
{
    if (Dot(a, b) < 0.0f)
    {
        b = {-b.x, -b.y, -b.z, -b.w};
    }
    // The arc from the chord lengths, accurate for small and large arcs alike.
    const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z, dw = a.w - b.w;
    const double px = a.x + b.x, py = a.y + b.y, pz = a.z + b.z, pw = a.w + b.w;
    const double theta = 2.0 * std::atan2(std::sqrt(dx * dx + dy * dy + dz * dz + dw * dw),
                                          std::sqrt(px * px + py * py + pz * pz + pw * pw));
    const double sinTheta = std::sin(theta);
    float wa = 1.0f - t;
    float wb = t;
    // A (nearly) zero arc: the straight line is as good and divides by nothing.
    if (sinTheta > 0.000001)
    {
        wa = static_cast<float>(std::sin((1.0 - t) * theta) / sinTheta);
        wb = static_cast<float>(std::sin(t * theta) / sinTheta);
    }
    return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

Quaternion Quaternion::LerpUnclamped(Quaternion a, Quaternion b, float t)
{
    if (Dot(a, b) < 0.0f)
    {
        b = {-b.x, -b.y, -b.z, -b.w};
    }
    const float s = 1.0f - t;
    return Quaternion{a.x * s + b.x * t, a.y * s + b.y * t, a.z * s + b.z * t, a.w * s + b.w * t}
        .normalized();
}

Quaternion Quaternion::RotateTowards(Quaternion from, Quaternion to, float maxDegreesDelta)
{
    const float angle = Angle(from, to);
    if (angle == 0.0f)
    {
        return to;
    }
    return SlerpUnclamped(from, to, Mathf::Min(1.0f, maxDegreesDelta / angle));
}

float Quaternion::Angle(Quaternion a, Quaternion b)
{
    const float cosine = Mathf::Min(Mathf::Abs(Dot(a, b)), 1.0f);
    return cosine > 1.0f - kEpsilon ? 0.0f : Mathf::Acos(cosine) * 2.0f * Mathf::Rad2Deg;
}

}  // namespace Engine
