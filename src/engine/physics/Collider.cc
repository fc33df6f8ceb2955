// Collider: the list of live colliders the queries walk, and the checks common to every shape.
#include "kestrel/engine/physics/Collider.h"

#include <cmath>
#include <vector>

#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/physics/RaycastHit.h"
#include "kestrel/engine/physics/Rigidbody.h"

namespace Engine
{

namespace
{

// Removal moves the last one into the freed slot, so the list stays dense. Never destroyed:
// colliders the engine still holds at exit are destroyed after function statics made later than
// the engine's own.
std::vector<Collider*>& Live()
{
    static auto* s_Live = new std::vector<Collider*>();
    return *s_Live;
}

}  // namespace

Collider::Collider() : m_Slot(Live().size())
{
    Live().push_back(this);
}

Collider::~Collider()
{
    std::vector<Collider*>& live = Live();
    Collider* last = live.back();
    live[m_Slot] = last;
    last->m_Slot = m_Slot;
    live.pop_back();
}

size_t Collider::LiveCount()
{
    return Live().size();
}

Collider* Collider::LiveAt(size_t index)
{
    return Live()[index];
}

Rigidbody* Collider::attachedRigidbody() const
{
    return gameObject() ? gameObject()->GetComponentInParent<Rigidbody>(true) : nullptr;
}

bool Collider::isActiveAndEnabled() const
{
    return m_Enabled && gameObject() && gameObject()->activeInHierarchy();
}

bool Collider::Raycast(const Ray& ray, RaycastHit& hitInfo, float maxDistance) const
{
    // Ray keeps its direction unit length or zero.
    if (!isActiveAndEnabled() || ray.direction() == Vector3::zero() || !(maxDistance >= 0))
    {
        return false;
    }
    const Vector3 o = ray.origin();
    if (!std::isfinite(o.x) || !std::isfinite(o.y) || !std::isfinite(o.z))
    {
        return false;
    }
    RaycastHit hit;
    if (!Intersect(ray, maxDistance, hit))
    {
        return false;
    }
    hit.collider = const_cast<Collider*>(this);
    hitInfo = hit;
    return true;
}

}  // namespace Engine

namespace Engine
{

void Collider::SetSharedMaterial(PhysicMaterial* material)
{
    m_SharedMaterial = material;
}

PhysicMaterial* Collider::material()
{
    if (!m_OwnMaterial || m_SharedMaterial.Get() != m_OwnMaterial.get())
    {
        const PhysicMaterial* shared = m_SharedMaterial.Get();
        auto own =
            std::make_unique<PhysicMaterial>(shared ? shared->name() + " (Instance)" : "Default (Instance)");
        if (shared)
        {
            own->dynamicFriction = shared->dynamicFriction;
            own->staticFriction = shared->staticFriction;
        }
        m_OwnMaterial = std::move(own);
        m_SharedMaterial = m_OwnMaterial.get();
    }
    return m_OwnMaterial.get();
}

}  // namespace Engine
