// VectorOps: the operations Vector2, Vector3 and Vector4 share, written once over any of them.
#pragma once

#include "kestrel/engine/math/Mathf.h"

namespace Engine::detail
{

// V has + - * / by a float, Dot, sqrMagnitude, kEpsilon and zero().

// Unit length; zero when shorter than kEpsilon or not finite, so never NaN.
template <class V>
V Normalized(V v)
{
    const float length = Mathf::Sqrt(v.sqrMagnitude());
    if (!(length > V::kEpsilon))
    {
        return V::zero();
    }
    if (length == Mathf::Infinity)
    {
        // The squares overflowed: scale by 2^-64 (exact) and measure again.
        const V scaled = v * 5.42101086e-20f;
        const float scaledLength = Mathf::Sqrt(scaled.sqrMagnitude());
        return scaledLength > 0.0f && scaledLength < Mathf::Infinity ? scaled / scaledLength : V::zero();
    }
    return v / length;
}

template <class V>
V ClampMagnitude(V v, float maxLength)
{
    const float sqrLength = v.sqrMagnitude();
    if (sqrLength > maxLength * maxLength)
    {
        return v / Mathf::Sqrt(sqrLength) * maxLength;
    }
    return v;
}

// The part of v along onNormal; zero for a zero normal.
template <class V>
V Project(V v, V onNormal)
{
    const float sqrLength = V::Dot(onNormal, onNormal);
    return sqrLength < Mathf::Epsilon ? V::zero() : onNormal * (V::Dot(v, onNormal) / sqrLength);
}

template <class V>
V Reflect(V inDirection, V inNormal)
{
    return inNormal * (-2.0f * V::Dot(inNormal, inDirection)) + inDirection;
}

// Degrees, 0 to 180; 0 when either is (nearly) zero.
template <class V>
float Angle(V from, V to)
{
    const float denominator = Mathf::Sqrt(from.sqrMagnitude() * to.sqrMagnitude());
    if (denominator < V::kEpsilonNormalSqrt)
    {
        return 0.0f;
    }
    const float cosine = Mathf::Clamp(V::Dot(from, to) / denominator, -1.0f, 1.0f);
    return Mathf::Acos(cosine) * Mathf::Rad2Deg;
}

template <class V>
V MoveTowards(V current, V target, float maxDistanceDelta)
{
    const V toTarget = target - current;
    const float sqrDistance = toTarget.sqrMagnitude();
    if (sqrDistance == 0.0f ||
        (maxDistanceDelta >= 0.0f && sqrDistance <= maxDistanceDelta * maxDistanceDelta))
    {
        return target;
    }
    return current + toTarget / Mathf::Sqrt(sqrDistance) * maxDistanceDelta;
}

// Mathf::SmoothDamp for vectors: the change is capped by length and the overshoot test is
// along the way to the target.
template <class V>
V SmoothDamp(V current, V target, V& currentVelocity, float smoothTime, float maxSpeed, float deltaTime)
{
    const Mathf::Damping d = Mathf::SmoothDampStep(smoothTime, deltaTime);
    const V originalTo = target;
    const V change = ClampMagnitude(current - target, maxSpeed * d.smoothTime);
    target = current - change;
    const V temp = (currentVelocity + change * d.omega) * deltaTime;
    currentVelocity = (currentVelocity - temp * d.omega) * d.exp;
    V output = target + (change + temp) * d.exp;
    // Past the target: stop on it, with no speed left (as Mathf::SmoothDamp).
    if (V::Dot(originalTo - current, output - originalTo) > 0.0f)
    {
        output = originalTo;
        currentVelocity = V::zero();
    }
    return output;
}

}  // namespace Engine::detail
