// BoxCollider: a box in the object's own space, for physics queries.
#pragma once

#include "kestrel/engine/math/Vector3.h"
#include "kestrel/engine/physics/Collider.h"

namespace Engine
{

// Stands for the engine's box collider: a box of `size` around `center`, both in the object's
// own space, so it turns and scales with the transform. Scene fields "m_Center", "m_Size".
class BoxCollider final : public Collider
{
public:
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<Collider>();
        d.Field("m_Center", &BoxCollider::m_Center)
            .Field("m_Size", &BoxCollider::m_Size)
            .Property("center", &BoxCollider::center, &BoxCollider::SetCenter)
            .Property("size", &BoxCollider::size, &BoxCollider::SetSize);
    }

    BoxCollider() = default;

    Vector3 center() const { return m_Center; }
    void SetCenter(Vector3 value) { m_Center = value; }
    Vector3 size() const { return m_Size; }
    void SetSize(Vector3 value) { m_Size = value; }

protected:
    bool Intersect(const Ray& ray, float maxDistance, RaycastHit& hitInfo) const override;

private:
    Vector3 m_Center;
    Vector3 m_Size{1, 1, 1};
};

}  // namespace Engine
