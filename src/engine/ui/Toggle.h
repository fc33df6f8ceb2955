// Toggle: a UI control with an on/off state that a click flips, telling its listeners.
#pragma once

#include "kestrel/engine/ui/EventHandlers.h"
#include "kestrel/engine/ui/Selectable.h"
#include "kestrel/engine/ui/UIEvent.h"

namespace Engine
{

// Stands for the engine's UI toggle (without toggle groups or a check-mark graphic). A click on
// an interactable toggle flips isOn; setting isOn to a new value tells onValueChanged.
class Toggle : public Selectable, public IPointerClickHandler
{
public:
    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<Selectable>();
        d.Field("m_IsOn", &Toggle::m_IsOn).Property("isOn", &Toggle::isOn, &Toggle::SetIsOn);
    }

    using ToggleEvent = UIEvent<bool>;

    Toggle() = default;

    bool isOn() const { return m_IsOn; }
    void SetIsOn(bool value);
    // Sets the state without telling the listeners.
    void SetIsOnWithoutNotify(bool value) { m_IsOn = value; }
    ToggleEvent& onValueChanged() { return m_OnValueChanged; }

    void OnPointerClick(PointerEventData&) override;

private:
    bool m_IsOn = true;
    ToggleEvent m_OnValueChanged;
};

}  // namespace Engine
