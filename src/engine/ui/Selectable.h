// Selectable: the base of UI controls the player can use: the interactable flag.
#pragma once

#include "kestrel/engine/object/ScriptBehaviour.h"

namespace Engine
{

// Stands for the engine's selectable UI control. A control acts on input only while it is
// active, enabled and interactable (IsInteractable).
class Selectable : public ScriptBehaviour
{
public:
    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<ScriptBehaviour>();
        d.Field("m_Interactable", &Selectable::m_Interactable);
    }

    bool interactable() const { return m_Interactable; }
    void SetInteractable(bool value) { m_Interactable = value; }
    bool IsInteractable() const { return m_Interactable && isActiveAndEnabled(); }

protected:
    Selectable() = default;

private:
    bool m_Interactable = true;
};

}  // namespace Engine
