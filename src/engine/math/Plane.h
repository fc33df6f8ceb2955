// Plane: an infinite plane by its unit normal and its signed distance from the origin.
#pragma once

#include "kestrel/engine/math/Ray.h"
#include "kestrel/engine/math/Vector3.h"

namespace Engine
{

// Stands for the engine's plane value: the points p with Dot(normal, p) + distance == 0.
// The normal is kept normalised.
class Plane
{
public:
    Plane() = default;
    Plane(Vector3 inNormal, float d) : m_Normal(inNormal.normalized()), m_Distance(d) {}
    Plane(Vector3 inNormal, Vector3 inPoint) { SetNormalAndPosition(inNormal, inPoint); }
    // Through three points; the normal is Cross(b - a, c - a), normalised.
    Plane(Vector3 a, Vector3 b, Vector3 c) { Set3Points(a, b, c); }

    Vector3 normal() const { return m_Normal; }
    void SetNormal(Vector3 value) { m_Normal = value.normalized(); }
    float distance() const { return m_Distance; }
    void SetDistance(float value) { m_Distance = value; }

    void SetNormalAndPosition(Vector3 inNormal, Vector3 inPoint);
    void Set3Points(Vector3 a, Vector3 b, Vector3 c);

    // Signed: positive on the side the normal points to.
    float GetDistanceToPoint(Vector3 point) const { return Vector3::Dot(m_Normal, point) + m_Distance; }
    // True on the side the normal points to.
    bool GetSide(Vector3 point) const { return GetDistanceToPoint(point) > 0.0f; }
    Vector3 ClosestPointOnPlane(Vector3 point) const { return point - m_Normal * GetDistanceToPoint(point); }
    // Where the ray meets the plane: enter is the distance along the ray. False for a ray along
    // the plane (enter 0) or one pointing away (enter negative, behind the origin).
    bool Raycast(const Ray& ray, float& enter) const;

    bool operator==(const Plane&) const = default;

private:
    Vector3 m_Normal{0, 0, 0};
    float m_Distance = 0;
};

}  // namespace Engine
