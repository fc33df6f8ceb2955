// CanvasGroup: an alpha and input flags shared by a UI object and everything below it.
#pragma once

#include "kestrel/engine/object/Behaviour.h"

namespace Engine
{

// Stands for the engine's canvas group: its settings only; headless nothing is faded.
class CanvasGroup : public Behaviour
{
public:
    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<Behaviour>();
        d.Field("m_Alpha", &CanvasGroup::m_Alpha)
            .Field("m_Interactable", &CanvasGroup::m_Interactable)
            .Field("m_BlocksRaycasts", &CanvasGroup::m_BlocksRaycasts);
    }

    CanvasGroup() = default;

    // Kept within 0..1; NaN counts as 0.
    float alpha() const { return m_Alpha; }
    void SetAlpha(float value);
    bool interactable() const { return m_Interactable; }
    void SetInteractable(bool value) { m_Interactable = value; }
    bool blocksRaycasts() const { return m_BlocksRaycasts; }
    void SetBlocksRaycasts(bool value) { m_BlocksRaycasts = value; }

private:
    float m_Alpha = 1;
    bool m_Interactable = true;
    bool m_BlocksRaycasts = true;
};

}  // namespace Engine
