// RayTriangle: the one ray-triangle test of the physics queries.
#pragma once

#include "kestrel/engine/math/Vector3.h"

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
// Cross(b - a, c - a). Rays along the plane, and most degenerate triangles, miss. A hit needs
// 0 <= t <= tMax; the direction need not be of unit length. Inline, since the hierarchy's leaves
// and the brute-force check in the benchmark both run it per triangle.
inline bool IntersectRayTriangle(const Vector3& origin, const Vector3& direction, const Vector3& a,
                                 const Vector3& b, const Vector3& c, float tMax, RayTriangleHit& hit)
{
    const Vector3 e1 = b - a;
    const Vector3 e2 = c - a;
    const Vector3 p = Vector3::Cross(direction, e2);
    const float det = Vector3::Dot(e1, p);
    if (!(det > 0))
    {
        return false;
    }
    const float invDet = 1 / det;
    const Vector3 s = origin - a;
    const float u = Vector3::Dot(s, p) * invDet;
    if (!(u >= 0 && u <= 1))
    {
        return false;
    }
    const Vector3 q = Vector3::Cross(s, e1);
    const float v = Vector3::Dot(direction, q) * invDet;
    if (!(v >= 0 && u + v <= 1))
    {
        return false;
    }
    const float t = Vector3::Dot(e2, q) * invDet;
    if (!(t >= 0 && t <= tMax))
    {
        return false;
    }
    hit = {t, u, v};
    return true;
}

}  // namespace Engine
