// UIToggle: a UI toggle that shows one of two objects by its state.
#pragma once

#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/object/Ref.h"
#include "kestrel/engine/ui/Toggle.h"

namespace KTOV_Lumen::Slot
{

// On each value change m_selectTemplate is shown exactly when on and m_notSelectTemplate exactly
// when off; enabling alone shows neither. Registered as "KTOV_Lumen.Slot.UIToggle" (the toggle's
// fields and these two). Main thread only.
class UIToggle : public ::Engine::Toggle
{
public:
    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<::Engine::Toggle>();
        d.Field("m_selectTemplate", &UIToggle::m_selectTemplate)
            .Field("m_notSelectTemplate", &UIToggle::m_notSelectTemplate);
    }

    ::Engine::Ref<::Engine::GameObject> m_selectTemplate;
    ::Engine::Ref<::Engine::GameObject> m_notSelectTemplate;

protected:
    void OnEnable() override;

private:
    void OnValueChanged(bool isOn);
};

}  // namespace KTOV_Lumen::Slot
