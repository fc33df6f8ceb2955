// Physics: one walk over the live colliders per query.
#include "kestrel/engine/physics/Physics.h"

#include <algorithm>

#include "kestrel/engine/object/GameObject.h"

namespace Engine
{

namespace
{

// Calls found(collider, hit) for each collider of the mask the ray meets.
template <class Found>
void Cast(const Ray& ray, float maxDistance, int layerMask, Found&& found)
{
    for (size_t i = 0; i < Collider::LiveCount(); ++i)
    {
        const Collider* collider = Collider::LiveAt(i);
        const GameObject* go = collider->gameObject();
        // The layer number picks one bit of the mask. With mask 5 (bits 0 and 2), layer 2 gives 1
        // << 2 = 4 and 5 & 4 is not zero, so the collider is tested; layer 1 gives 2 and is
        // skipped.
        if (go == nullptr || (layerMask & (1 << go->layer())) == 0)
        {
            continue;
        }
        // Made anew for each collider, so no field of an earlier hit carries over.
        RaycastHit hit;
        if (collider->Raycast(ray, hit, maxDistance))
        {
            found(*collider, hit);
        }
    }
}

// Nearer first; on a tie the collider made first (instance ids grow).
bool Before(const RaycastHit& a, const RaycastHit& b)
{
    // Compared exactly, without a tolerance: std::sort needs a strict weak order, which "nearly
    // equal" distances would break. A tie dereferences both colliders, so both hits must hold a
    // live one.
    if (a.distance != b.distance)
    {
        return a.distance < b.distance;
    }
    return a.collider->GetInstanceID() < b.collider->GetInstanceID();
}

}  // namespace

bool Physics::Raycast(const Ray& ray, RaycastHit& hitInfo, float maxDistance, int layerMask)
{
    bool any = false;
    RaycastHit best;
    // Each collider is tested against the full maxDistance, not the best distance so far, and
    // Before alone settles the winner, so the order of the walk has no influence.
    Cast(ray, maxDistance, layerMask,
         [&](const Collider&, const RaycastHit& hit)
         {
             if (!any || Before(hit, best))
             {
                 best = hit;
                 any = true;
             }
         });
    // On a miss the caller's hitInfo is left untouched.
    if (any)
    {
        hitInfo = best;
    }
    return any;
}

bool Physics::Raycast(const Ray& ray, float maxDistance, int layerMask)
{
    RaycastHit ignored;
    return Raycast(ray, ignored, maxDistance, layerMask);
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hitInfo, float maxDistance,
                      int layerMask)
{
    return Raycast(Ray(origin, direction), hitInfo, maxDistance, layerMask);
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance, int layerMask)
{
    return Raycast(Ray(origin, direction), maxDistance, layerMask);
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, int layerMask)
{
    std::vector<RaycastHit> hits;
    Cast(ray, maxDistance, layerMask, [&](const Collider&, const RaycastHit& hit) { hits.push_back(hit); });
    // The hits arrive in the order of the live list; sorting makes the result independent of it.
    std::sort(hits.begin(), hits.end(), Before);
    return hits;
}

std::vector<RaycastHit> Physics::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance,
                                            int layerMask)
{
    return RaycastAll(Ray(origin, direction), maxDistance, layerMask);
}

}  // namespace Engine
