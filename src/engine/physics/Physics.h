// Physics: ray casts against every collider taking part.
#pragma once

#include <tuple>
#include <vector>

#include "kestrel/engine/math/Mathf.h"
#include "kestrel/engine/math/Ray.h"
#include "kestrel/engine/physics/LayerMask.h"
#include "kestrel/engine/physics/RaycastHit.h"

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
    // Scripts pass a ray; a hit comes back after the answer, as the engine's out parameter:
    // `local found, hit = Physics.Raycast(ray, 100)`. RaycastAll gives a list.
    template <class D>
    static void Describe(D& d)
    {
        d.Static(
             "Raycast", +[](const Ray& ray)
                        { return ScriptRaycast(ray, Mathf::Infinity, LayerMask::kDefaultRaycastLayers); })
            .Static(
                "Raycast", +[](const Ray& ray, float maxDistance)
                           { return ScriptRaycast(ray, maxDistance, LayerMask::kDefaultRaycastLayers); })
            .Static("Raycast", &Physics::ScriptRaycast)
            .Static(
                "RaycastAll", +[](const Ray& ray) { return RaycastAll(ray); })
            .Static(
                "RaycastAll", +[](const Ray& ray, float maxDistance) { return RaycastAll(ray, maxDistance); })
            .Static(
                "RaycastAll", +[](const Ray& ray, float maxDistance, int layerMask)
                              { return RaycastAll(ray, maxDistance, layerMask); })
            .Constant("DefaultRaycastLayers", LayerMask::kDefaultRaycastLayers)
            .Constant("AllLayers", LayerMask::kAllLayers)
            .Constant("IgnoreRaycastLayer", 1 << LayerMask::kIgnoreRaycastLayer);
    }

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

private:
    static std::tuple<bool, RaycastHit> ScriptRaycast(const Ray& ray, float maxDistance, int layerMask)
    {
        RaycastHit hit;
        bool found = Raycast(ray, hit, maxDistance, layerMask);
        return {found, std::move(hit)};
    }
};

}  // namespace Engine
