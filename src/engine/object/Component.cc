// Component: forwards its name and transform to its game object.
#include "kestrel/engine/object/Component.h"

#include "kestrel/engine/object/GameObject.h"

namespace Engine
{

Transform* Component::transform() const
{
    return m_GameObject ? m_GameObject->transform() : nullptr;
}

const std::string& Component::name() const
{
    static const std::string kNone;
    return m_GameObject ? m_GameObject->name() : kNone;
}

void Component::SetName(std::string name)
{
    if (m_GameObject)
    {
        m_GameObject->SetName(std::move(name));
    }
}

}  // namespace Engine
