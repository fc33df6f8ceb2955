// BoxCollider: the slab test in the object's own space, where the box is axis-aligned.
#include "kestrel/engine/physics/BoxCollider.h"

#include <algorithm>

#include "kestrel/engine/math/Mathf.h"
#include "kestrel/engine/object/Transform.h"
#include "kestrel/engine/physics/ObjectSpace.h"
#include "kestrel/engine/physics/RaycastHit.h"

namespace Engine
{

bool BoxCollider::Intersect(const Ray& ray, float maxDistance, RaycastHit& hitInfo) const
{
    const Matrix4x4 worldToLocal = transform()->worldToLocalMatrix();
    const detail::LocalRay local = detail::ToLocal(worldToLocal, ray);
    // The absolute value lets a negative size describe the same box as its positive counterpart.
    const Vector3 half{Mathf::Abs(m_Size.x) * 0.5f, Mathf::Abs(m_Size.y) * 0.5f, Mathf::Abs(m_Size.z) * 0.5f};
    const float o[3] = {local.origin.x - m_Center.x, local.origin.y - m_Center.y,
                        local.origin.z - m_Center.z};
    const float d[3] = {local.direction.x, local.direction.y, local.direction.z};
    const float h[3] = {half.x, half.y, half.z};
    float tNear = -Mathf::Infinity;
    float tFar = Mathf::Infinity;
    int entryAxis = -1;
    for (int axis = 0; axis < 3; ++axis)
    {
        // The ray runs parallel to this pair of faces, so dividing is impossible: it either misses
        // outright or the axis sets no limit. Lying exactly on a face counts as within.
        if (d[axis] == 0)
        {
            if (o[axis] < -h[axis] || o[axis] > h[axis])
            {
                return false;
            }
            continue;
        }
        float t0 = (-h[axis] - o[axis]) / d[axis];
        float t1 = (h[axis] - o[axis]) / d[axis];
        // A negative direction meets the far face first. With h = 0.5, o = 3 and d = -1, t0 is 3.5
        // and t1 is 2.5, so they swap to enter at 2.5.
        if (t0 > t1)
        {
            std::swap(t0, t1);
        }
        // The latest entry over the axes is where the box is hit; on a tie the earlier axis
        // supplies the normal.
        if (t0 > tNear)
        {
            tNear = t0;
            entryAxis = axis;
        }
        tFar = std::min(tFar, t1);
    }
    // An origin inside (tNear < 0) has no entry, as the engine's queries see it.
    if (entryAxis < 0 || tNear > tFar || tNear < 0 || tNear > maxDistance)
    {
        return false;
    }
    float n[3] = {0, 0, 0};
    // The face that was hit looks against the ray's direction.
    n[entryAxis] = d[entryAxis] > 0 ? -1.0f : 1.0f;
    hitInfo.distance = tNear;
    hitInfo.point = ray.GetPoint(tNear);
    hitInfo.normal = detail::NormalToWorld(worldToLocal, {n[0], n[1], n[2]});
    return true;
}

}  // namespace Engine
