// Plane: construction from points and the ray intersection.
#include "kestrel/engine/math/Plane.h"

namespace Engine
{

void Plane::SetNormalAndPosition(Vector3 inNormal, Vector3 inPoint)
{
    m_Normal = inNormal.normalized();
    // Uses the normalised m_Normal, so it must follow the line above; inNormal's length would
    // scale the distance.
    m_Distance = -Vector3::Dot(m_Normal, inPoint);
}

void Plane::Set3Points(Vector3 a, Vector3 b, Vector3 c)
{
    // Swapping b and c flips the normal.
    m_Normal = Vector3::Cross(b - a, c - a).normalized();
    m_Distance = -Vector3::Dot(m_Normal, a);
}

bool Plane::Raycast(const Ray& ray, float& enter) const
{
    const float along = Vector3::Dot(ray.direction(), m_Normal);
    const float toPlane = -Vector3::Dot(ray.origin(), m_Normal) - m_Distance;
    if (Mathf::Approximately(along, 0.0f))
    {
        enter = 0.0f;
        return false;
    }
    // Falling from y = 5 onto the ground, along is -1 and toPlane -5, so enter is 5.
    enter = toPlane / along;
    return enter > 0.0f;
}

}  // namespace Engine
