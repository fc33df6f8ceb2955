// Behaviour: a component that can be switched on and off.
#pragma once

#include "kestrel/engine/object/Component.h"

namespace Engine
{

// Enabled components of active game objects take part in the player loop; turning one off
// sends OnDisable, turning it on again OnEnable.
class Behaviour : public Component
{
public:
    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<Component>();
        d.Property("enabled", &Behaviour::enabled, &Behaviour::SetEnabled);
    }

    bool enabled() const { return m_Enabled; }
    void SetEnabled(bool enabled);
    // Enabled, on a game object active in the hierarchy.
    bool isActiveAndEnabled() const;

protected:
    Behaviour() = default;

private:
    friend class detail::World;

    bool m_Enabled = true;
};

}  // namespace Engine
