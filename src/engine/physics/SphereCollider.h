// SphereCollider: a sphere around a point of the object, for physics queries.
#pragma once

#include "kestrel/engine/math/Vector3.h"
#include "kestrel/engine/physics/Collider.h"

namespace Engine
{

// Stands for the engine's sphere collider: `center` in the object's own space; the radius grows
// with the largest of the transform's scale axes (a sphere stays a sphere). Scene fields
// "m_Center", "m_Radius".
class SphereCollider final : public Collider
{
public:
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<Collider>();
        d.Field("m_Center", &SphereCollider::m_Center)
            .Field("m_Radius", &SphereCollider::m_Radius)
            .Property("center", &SphereCollider::center, &SphereCollider::SetCenter)
            .Property("radius", &SphereCollider::radius, &SphereCollider::SetRadius);
    }

    SphereCollider() = default;

    Vector3 center() const { return m_Center; }
    void SetCenter(Vector3 value) { m_Center = value; }
    float radius() const { return m_Radius; }
    void SetRadius(float value) { m_Radius = value; }

protected:
    bool Intersect(const Ray& ray, float maxDistance, RaycastHit& hitInfo) const override;

private:
    Vector3 m_Center;
    float m_Radius = 0.5f;
};

}  // namespace Engine
