// RayTriangle: the one ray-triangle test of the physics queries.
#pragma once

#include "engine/math/Vector3.h"

namespace Engine
{

// Where a ray meets a triangle: the ray parameter t (origin + t * direction) and the weights of
// the second and third corners (the first one's is 1 - u - v).
struct RayTriangleHit
{
    float t = 0;
    float u = 0;
    float v = 0;
};

// Möller and Trumbore's test against the triangle (a, b, c), front faces only: the engine's front
// faces are clockwise seen from the front (left-handed), so the ray must go against
// cross(b - a, c - a). Degenerate triangles and rays along the plane miss. A hit needs
// 0 <= t <= tMax; the direction need not be of unit length. Inline, since the hierarchy's leaves
// and the brute-force check in the benchmark both run it per triangle.
inline bool IntersectRayTriangle(const Vector3& origin, const Vector3& direction, const Vector3& a,
                                 const Vector3& b, const Vector3& c, float tMax, RayTriangleHit& hit)
{
    const Vector3 e1{b.x - a.x, b.y - a.y, b.z - a.z};
    const Vector3 e2{c.x - a.x, c.y - a.y, c.z - a.z};
    // p = direction x e2
    const float px = direction.y * e2.z - direction.z * e2.y;
    const float py = direction.z * e2.x - direction.x * e2.z;
    const float pz = direction.x * e2.y - direction.y * e2.x;
    const float det = e1.x * px + e1.y * py + e1.z * pz;
    if (!(det > 0))
    {
        return false;
    }
    const float invDet = 1 / det;
    const float sx = origin.x - a.x;
    const float sy = origin.y - a.y;
    const float sz = origin.z - a.z;
    const float u = (sx * px + sy * py + sz * pz) * invDet;
    if (!(u >= 0 && u <= 1))
    {
        return false;
    }
    // q = s x e1
    const float qx = sy * e1.z - sz * e1.y;
    const float qy = sz * e1.x - sx * e1.z;
    const float qz = sx * e1.y - sy * e1.x;
    const float v = (direction.x * qx + direction.y * qy + direction.z * qz) * invDet;
    if (!(v >= 0 && u + v <= 1))
    {
        return false;
    }
    const float t = (e2.x * qx + e2.y * qy + e2.z * qz) * invDet;
    if (!(t >= 0 && t <= tMax))
    {
        return false;
    }
    hit.t = t;
    hit.u = u;
    hit.v = v;
    return true;
}

}  // namespace Engine
