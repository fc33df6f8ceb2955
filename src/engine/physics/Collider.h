// Collider: the shape of a game object for physics queries; the base of box, sphere and mesh
// colliders.
#pragma once

#include <cstddef>
#include <memory>

#include "kestrel/engine/math/Ray.h"
#include "kestrel/engine/object/Component.h"
#include "kestrel/engine/object/Ref.h"
#include "kestrel/engine/physics/PhysicMaterial.h"

namespace Engine
{

class Rigidbody;
struct RaycastHit;

// Stands for the engine's collider, for queries only: nothing is simulated. A collider takes
// part while it is enabled and its game object is active in the hierarchy; it is selected by its
// game object's layer. Every collider alive is known to the physics queries. Main thread only.
class Collider : public Component
{
public:
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<Component>();
        d.Field("m_Enabled", &Collider::m_Enabled)
            .Field("m_IsTrigger", &Collider::m_IsTrigger)
            .Property("enabled", &Collider::enabled, &Collider::SetEnabled)
            .Property("isTrigger", &Collider::isTrigger, &Collider::SetIsTrigger)
            .Property("attachedRigidbody", &Collider::attachedRigidbody);
    }

    ~Collider() override;

    bool enabled() const { return m_Enabled; }
    void SetEnabled(bool value) { m_Enabled = value; }
    bool isTrigger() const { return m_IsTrigger; }
    void SetIsTrigger(bool value) { m_IsTrigger = value; }
    // The rigidbody on this object or the nearest parent that has one; null when none.
    Rigidbody* attachedRigidbody() const;

    // This collider alone: the hit where the ray (its direction unit length, as Ray keeps it)
    // enters the shape with 0 <= distance <= maxDistance. No hit from an origin inside a box or
    // sphere, for a zero direction, or while the collider does not take part (disabled, its
    // object inactive). Faces of meshes are hit from their front only.
    bool Raycast(const Ray& ray, RaycastHit& hitInfo, float maxDistance) const;

    // The material as assigned (null for the default); destroyed materials read as null.
    PhysicMaterial* sharedMaterial() const { return m_SharedMaterial.Get(); }
    void SetSharedMaterial(PhysicMaterial* material);
    // This collider's own copy of the shared material (of the default when none), made on first
    // use, so changing it changes this collider only. It lives as long as the collider.
    PhysicMaterial* material();

    // Whether it takes part in queries now.
    bool isActiveAndEnabled() const;

    // Every collider alive, in creation order while none is destroyed (engine-internal).
    static size_t LiveCount();
    static Collider* LiveAt(size_t index);

protected:
    Collider();

    // The shape's own hit for a ray already checked (unit direction, finite non-negative limit
    // or infinity); fills point, normal, distance and the mesh fields.
    virtual bool Intersect(const Ray& ray, float maxDistance, RaycastHit& hitInfo) const = 0;

private:
    bool m_Enabled = true;
    bool m_IsTrigger = false;
    size_t m_Slot = 0;
    Ref<PhysicMaterial> m_SharedMaterial;
    std::unique_ptr<PhysicMaterial> m_OwnMaterial;
};

}  // namespace Engine
