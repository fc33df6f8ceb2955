// RaycastHit: what a ray cast found: the point, the surface, the distance and the collider.
#pragma once

#include "kestrel/engine/math/Vector2.h"
#include "kestrel/engine/math/Vector3.h"
#include "kestrel/engine/object/Ref.h"
#include "kestrel/engine/physics/Collider.h"

namespace Engine
{

class Transform;

// Stands for the engine's ray-cast hit. The mesh fields are set for mesh colliders only: the
// triangle's number in the mesh (its indices are triangles()[3 * triangleIndex ...]), the weights
// of its three corners at the point, and the mesh's uv there (zero when the mesh has no uv); for
// other colliders triangleIndex is -1 and the weights and uv are zero.
struct RaycastHit
{
    template <class D>
    static void Describe(D& d)
    {
        d.Field("point", &RaycastHit::point)
            .Field("normal", &RaycastHit::normal)
            .Field("distance", &RaycastHit::distance)
            .Field("triangleIndex", &RaycastHit::triangleIndex)
            .Field("barycentricCoordinate", &RaycastHit::barycentricCoordinate)
            .Field("textureCoord", &RaycastHit::textureCoord)
            .Property(
                "collider", +[](const RaycastHit& hit) -> Collider* { return hit.collider.Get(); })
            .Property("transform", &RaycastHit::transform);
    }

    Vector3 point;
    // Unit length, facing the ray's side of the surface.
    Vector3 normal;
    float distance = 0;
    int triangleIndex = -1;
    Vector3 barycentricCoordinate;
    Vector2 textureCoord;
    // Reads as null once the collider is destroyed.
    Ref<Collider> collider;

    Transform* transform() const { return collider ? collider->transform() : nullptr; }
};

}  // namespace Engine
