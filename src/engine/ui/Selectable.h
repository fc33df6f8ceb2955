// Selectable: the base of UI controls the player can use: the interactable flag.
#pragma once

#include "engine/object/ScriptBehaviour.h"

namespace Engine
{

namespace detail
{
struct BuiltInComponents;
}

// Stands for the engine's selectable UI control. A control acts on input only while it is
// active, enabled and interactable (IsInteractable).
class Selectable : public ScriptBehaviour
{
public:
    bool interactable() const { return m_Interactable; }
    void SetInteractable(bool value) { m_Interactable = value; }
    bool IsInteractable() const { return m_Interactable && isActiveAndEnabled(); }

protected:
    Selectable() = default;

private:
    friend struct detail::BuiltInComponents;

    bool m_Interactable = true;
};

}  // namespace Engine
