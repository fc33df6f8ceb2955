// Selectable: the base of UI controls the player can use: the interactable flag, the transition
// mode with its colours, and the graphic the transition acts on.
#pragma once

#include "kestrel/engine/math/Color.h"
#include "kestrel/engine/object/Ref.h"
#include "kestrel/engine/object/ScriptBehaviour.h"
#include "kestrel/engine/ui/Graphic.h"

namespace Engine
{

// The colours a control's colour-tint transition uses, with the engine's defaults.
struct ColorBlock
{
    Color normalColor{1, 1, 1, 1};
    Color pressedColor{0.784f, 0.784f, 0.784f, 1};
    // Seconds.
    float fadeDuration = 0.1f;
};

// Stands for the engine's selectable UI control. A control acts on input only while it is
// active, enabled and interactable (IsInteractable). Headless the transition is data: nothing
// tints by itself; components that drive their own feedback read the mode and the colours.
class Selectable : public ScriptBehaviour
{
public:
    enum class Transition
    {
        None = 0,
        ColorTint = 1,
        SpriteSwap = 2,
        Animation = 3,
    };

    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<ScriptBehaviour>();
        d.Field("m_Interactable", &Selectable::m_Interactable)
            .Field("m_Transition", &Selectable::m_Transition)
            .Field("m_TargetGraphic", &Selectable::m_TargetGraphic)
            .Field("m_Colors.m_PressedColor", &Selectable::m_PressedColor)
            .Field("m_Colors.m_FadeDuration", &Selectable::m_FadeDuration);
    }

    Transition transition() const { return m_Transition; }
    void SetTransition(Transition value) { m_Transition = value; }
    ColorBlock colors() const { return {m_NormalColor, m_PressedColor, m_FadeDuration}; }
    void SetColors(const ColorBlock& value)
    {
        m_NormalColor = value.normalColor;
        m_PressedColor = value.pressedColor;
        m_FadeDuration = value.fadeDuration;
    }
    Graphic* targetGraphic() const { return m_TargetGraphic.Get(); }
    void SetTargetGraphic(Graphic* graphic) { m_TargetGraphic = graphic; }

    bool interactable() const { return m_Interactable; }
    void SetInteractable(bool value) { m_Interactable = value; }
    bool IsInteractable() const { return m_Interactable && isActiveAndEnabled(); }

protected:
    Selectable() = default;

private:
    bool m_Interactable = true;
    Transition m_Transition = Transition::ColorTint;
    Ref<Graphic> m_TargetGraphic;
    Color m_NormalColor{1, 1, 1, 1};
    Color m_PressedColor{0.784f, 0.784f, 0.784f, 1};
    float m_FadeDuration = 0.1f;
};

}  // namespace Engine
