// Bounds: growing the box and the point and ray queries (the ray by the slab method).
#include "kestrel/engine/math/Bounds.h"

#include <utility>

namespace Engine
{

// Stores a box as center and extents and answers queries through the corners derived from them.
// Changes made by corner, including Encapsulate, pass through SetMinMax, which expects min not
// above max on each axis; with swapped corners the extents turn negative and Contains fails.
void Bounds::SetMinMax(Vector3 min, Vector3 max)
{
    m_Extents = (max - min) * 0.5f;
    m_Center = min + m_Extents;
}

void Bounds::Encapsulate(Vector3 point)
{
    SetMinMax(Vector3::Min(min(), point), Vector3::Max(max(), point));
}

void Bounds::Encapsulate(const Bounds& other)
{
    // Two opposite corners are enough, because the box is axis-aligned.
    Encapsulate(other.min());
    Encapsulate(other.max());
}

void Bounds::Expand(float amount)
{
    Expand(Vector3{amount, amount, amount});
}

void Bounds::Expand(Vector3 amount)
{
    // The center stays put, so each face moves by half: size 4 expanded by 2 gives size 6, and a
    // negative amount shrinks the box.
    m_Extents += amount * 0.5f;
}

bool Bounds::Contains(Vector3 point) const
{
    const Vector3 lo = min();
    const Vector3 hi = max();
    return point.x >= lo.x && point.x <= hi.x && point.y >= lo.y && point.y <= hi.y && point.z >= lo.z &&
           point.z <= hi.z;
}

bool Bounds::Intersects(const Bounds& other) const
{
    const Vector3 lo = min(), hi = max();
    const Vector3 otherLo = other.min(), otherHi = other.max();
    return lo.x <= otherHi.x && hi.x >= otherLo.x && lo.y <= otherHi.y && hi.y >= otherLo.y &&
           lo.z <= otherHi.z && hi.z >= otherLo.z;
}

Vector3 Bounds::ClosestPoint(Vector3 point) const
{
    // Clamps each axis on its own, which leaves an inside point unchanged and gives SqrDistance
    // its 0.
    return Vector3::Min(Vector3::Max(point, min()), max());
}

float Bounds::SqrDistance(Vector3 point) const
{
    return (ClosestPoint(point) - point).sqrMagnitude();
}

bool Bounds::IntersectRay(const Ray& ray) const
{
    float distance = 0.0f;
    return IntersectRay(ray, distance);
}

bool Bounds::IntersectRay(const Ray& ray, float& distance) const
{
    const float origin[3] = {ray.origin().x, ray.origin().y, ray.origin().z};
    const float direction[3] = {ray.direction().x, ray.direction().y, ray.direction().z};
    const float lo[3] = {min().x, min().y, min().z};
    const float hi[3] = {max().x, max().y, max().z};
    // The range of the ray still inside the slabs tested so far. Starting at 0 rejects boxes
    // behind the origin, whose exit is negative.
    float enter = 0.0f;
    float exit = Mathf::Infinity;
    for (int axis = 0; axis < 3; ++axis)
    {
        // Handled apart because dividing by zero gives NaN when the origin lies on a face.
        if (direction[axis] == 0.0f)
        {
            // Parallel to this slab: inside it or never.
            if (origin[axis] < lo[axis] || origin[axis] > hi[axis])
            {
                distance = 0.0f;
                return false;
            }
            continue;
        }
        float near = (lo[axis] - origin[axis]) / direction[axis];
        float far = (hi[axis] - origin[axis]) / direction[axis];
        // A negative direction meets the high face first: from 3 along -1 into -1..1, near is 4
        // and far 2 until swapped.
        if (near > far)
        {
            std::swap(near, far);
        }
        enter = Mathf::Max(enter, near);
        exit = Mathf::Min(exit, far);
        if (enter > exit)
        {
            distance = 0.0f;
            return false;
        }
    }
    distance = enter;
    return true;
}

}  // namespace Engine
