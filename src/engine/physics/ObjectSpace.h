// ObjectSpace: rays and normals between the world and an object's own space, for the colliders
// that test their shape there.
#pragma once

#include "kestrel/engine/math/Matrix4x4.h"
#include "kestrel/engine/math/Ray.h"

namespace Engine::detail
{

// A ray in an object's space: origin and direction through the world-to-local matrix. The
// direction is not made unit length again, so a parameter t is the same point, and the same
// world distance, on both rays.
struct LocalRay
{
    Vector3 origin;
    Vector3 direction;
};

inline LocalRay ToLocal(const Matrix4x4& worldToLocal, const Ray& ray)
{
    return {worldToLocal.MultiplyPoint3x4(ray.origin()), worldToLocal.MultiplyVector(ray.direction())};
}

// A normal of the object's space into the world: by the transpose of the inverse, so it stays
// across the surface under any scale (and out of it under a mirroring one).
inline Vector3 NormalToWorld(const Matrix4x4& worldToLocal, Vector3 normal)
{
    return worldToLocal.transpose().MultiplyVector(normal).normalized();
}

}  // namespace Engine::detail
