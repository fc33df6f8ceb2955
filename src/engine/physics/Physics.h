// Physics: ray casts against every collider taking part.
#pragma once

#include <vector>

#include "engine/math/Mathf.h"
#include "engine/math/Ray.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/RaycastHit.h"

namespace Engine
{

// Stands for the engine's physics queries. A ray cast tests the colliders that are enabled, on
// a game object active in the hierarchy whose layer is in layerMask (by default every layer but
// "Ignore Raycast"), triggers too; each collider as Collider::Raycast does (no hit behind the
// origin or past maxDistance, none from inside a box or sphere, mesh faces from the front). The
// direction need not be of unit length; a zero one finds nothing, as do a negative or NaN
// maxDistance and an origin that is not finite. Main thread only.
class Physics
{
public:
    Physics() = delete;

    // The nearest hit; on equal distances the collider made first.
    static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hitInfo,
                        float maxDistance = Mathf::Infinity,
                        int layerMask = LayerMask::kDefaultRaycastLayers);
    static bool Raycast(Vector3 origin, Vector3 direction, float maxDistance = Mathf::Infinity,
                        int layerMask = LayerMask::kDefaultRaycastLayers);
    static bool Raycast(const Ray& ray, RaycastHit& hitInfo, float maxDistance = Mathf::Infinity,
                        int layerMask = LayerMask::kDefaultRaycastLayers);
    static bool Raycast(const Ray& ray, float maxDistance = Mathf::Infinity,
                        int layerMask = LayerMask::kDefaultRaycastLayers);

    // One hit per collider the ray meets, nearest first (the engine leaves the order open; here it
    // is by distance, then by the collider made first).
    static std::vector<RaycastHit> RaycastAll(Vector3 origin, Vector3 direction,
                                              float maxDistance = Mathf::Infinity,
                                              int layerMask = LayerMask::kDefaultRaycastLayers);
    static std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = Mathf::Infinity,
                                              int layerMask = LayerMask::kDefaultRaycastLayers);
};

}  // namespace Engine
