// Behaviour: the enabled flag; the World sends the hooks a change calls for.
#include "kestrel/engine/object/Behaviour.h"

#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/object/World.h"

namespace Engine
{

void Behaviour::SetEnabled(bool enabled)
{
    detail::World::Get().SetEnabled(*this, enabled);
}

bool Behaviour::isActiveAndEnabled() const
{
    return m_Enabled && gameObject() && gameObject()->activeInHierarchy();
}

}  // namespace Engine
