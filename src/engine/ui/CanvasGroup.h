// CanvasGroup: an alpha and input flags shared by a UI object and everything below it.
#pragma once

#include "engine/object/Behaviour.h"

namespace Engine
{

namespace detail
{
struct BuiltInComponents;
}

// Stands for the engine's canvas group: its settings only; headless nothing is faded.
class CanvasGroup : public Behaviour
{
public:
    CanvasGroup() = default;

    // Kept within 0..1; NaN counts as 0.
    float alpha() const { return m_Alpha; }
    void SetAlpha(float value);
    bool interactable() const { return m_Interactable; }
    void SetInteractable(bool value) { m_Interactable = value; }
    bool blocksRaycasts() const { return m_BlocksRaycasts; }
    void SetBlocksRaycasts(bool value) { m_BlocksRaycasts = value; }

private:
    friend struct detail::BuiltInComponents;

    float m_Alpha = 1;
    bool m_Interactable = true;
    bool m_BlocksRaycasts = true;
};

}  // namespace Engine
