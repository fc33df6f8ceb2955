// Collider2D: the body it belongs to and whether it takes part.
#include "kestrel/engine/physics/Collider2D.h"

#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/physics/Rigidbody2D.h"

namespace Engine
{

Rigidbody2D* Collider2D::attachedRigidbody() const
{
    return gameObject() ? gameObject()->GetComponentInParent<Rigidbody2D>(true) : nullptr;
}

bool Collider2D::isActiveAndEnabled() const
{
    return m_Enabled && gameObject() && gameObject()->activeInHierarchy();
}

}  // namespace Engine
