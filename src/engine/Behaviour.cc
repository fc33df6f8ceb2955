// Behaviour: the enabled flag; the World sends the hooks a change calls for.
#include "engine/Behaviour.h"

#include "engine/GameObject.h"
#include "engine/World.h"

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
