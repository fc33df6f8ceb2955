// Collider2D: the 2D shape of a game object for contacts; the base of the 2D colliders.
#pragma once

#include "kestrel/engine/object/Component.h"

namespace Engine
{

class Rigidbody2D;

// Stands for the engine's 2D collider, for contacts only: nothing is simulated or queried. It
// takes part while it is enabled and its game object is active in the hierarchy.
class Collider2D : public Component
{
public:
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<Component>();
        d.Field("m_Enabled", &Collider2D::m_Enabled)
            .Field("m_IsTrigger", &Collider2D::m_IsTrigger)
            .Property("enabled", &Collider2D::enabled, &Collider2D::SetEnabled)
            .Property("isTrigger", &Collider2D::isTrigger, &Collider2D::SetIsTrigger)
            .Property("attachedRigidbody", &Collider2D::attachedRigidbody);
    }

    bool enabled() const { return m_Enabled; }
    void SetEnabled(bool value) { m_Enabled = value; }
    bool isTrigger() const { return m_IsTrigger; }
    void SetIsTrigger(bool value) { m_IsTrigger = value; }
    // The 2D body on this object or the nearest parent that has one; null when none.
    Rigidbody2D* attachedRigidbody() const;
    bool isActiveAndEnabled() const;

protected:
    Collider2D() = default;

private:
    bool m_Enabled = true;
    bool m_IsTrigger = false;
};

}  // namespace Engine
