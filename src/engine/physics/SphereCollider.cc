// SphereCollider: the ray-sphere test in the world, with the radius scaled by the largest axis.
#include "kestrel/engine/physics/SphereCollider.h"

#include <cmath>

#include "kestrel/engine/math/Mathf.h"
#include "kestrel/engine/object/Transform.h"
#include "kestrel/engine/physics/RaycastHit.h"

namespace Engine
{

// Solves for where the ray first meets the sphere's surface: with b the dot product of
// centre-to-origin and the direction, and c the squared centre distance minus the squared radius,
// the roots are -b ± sqrt(b² - c). The quadratic has no leading coefficient, so the ray's
// direction must have unit length. hitInfo is written only when the result is true.
bool SphereCollider::Intersect(const Ray& ray, float maxDistance, RaycastHit& hitInfo) const
{
    const Transform* t = transform();
    const Vector3 scale = t->lossyScale();
    const float radius =
        Mathf::Abs(m_Radius) *
        Mathf::Max(Mathf::Abs(scale.x), Mathf::Max(Mathf::Abs(scale.y), Mathf::Abs(scale.z)));
    const Vector3 center = t->TransformPoint(m_Center);
    const Vector3 toOrigin = ray.origin() - center;
    const float c = Vector3::Dot(toOrigin, toOrigin) - radius * radius;
    if (c <= 0)
    {
        return false;  // inside or on the sphere
    }
    const float b = Vector3::Dot(toOrigin, ray.direction());
    const float discriminant = b * b - c;
    if (b > 0 || discriminant < 0)
    {
        return false;
    }
    // The smaller root is the entry point. An origin 5 units before a sphere of radius 1, aimed at
    // its centre: b = -5, c = 24, discriminant 1, distance 4.
    const float distance = -b - std::sqrt(discriminant);
    if (distance < 0 || distance > maxDistance)
    {
        return false;
    }
    hitInfo.distance = distance;
    hitInfo.point = ray.GetPoint(distance);
    hitInfo.normal = (hitInfo.point - center).normalized();
    return true;
}

}  // namespace Engine
