// UIToggle: the state objects follow the value.
#include "kestrel/ui/UIToggle.h"

namespace KTOV_Lumen::Slot
{

void UIToggle::OnEnable()
{
    Toggle::OnEnable();
    // Removed first, so enabling again never adds it twice.
    const ::Engine::Toggle::ToggleEvent::Listener handler(this, &UIToggle::OnValueChanged);
    onValueChanged().RemoveListener(handler);
    onValueChanged().AddListener(handler);
}

void UIToggle::OnValueChanged(bool isOn)
{
    if (m_selectTemplate)
    {
        m_selectTemplate->SetActive(isOn);
    }
    if (m_notSelectTemplate)
    {
        m_notSelectTemplate->SetActive(!isOn);
    }
}

}  // namespace KTOV_Lumen::Slot
