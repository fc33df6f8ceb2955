// Toggle: state changes and clicks.
#include "kestrel/engine/ui/Toggle.h"

namespace Engine
{

void Toggle::SetIsOn(bool value)
{
    if (m_IsOn == value)
    {
        return;
    }
    m_IsOn = value;
    m_OnValueChanged.Invoke(value);
}

void Toggle::OnPointerClick(PointerEventData&)
{
    if (IsInteractable())
    {
        SetIsOn(!m_IsOn);
    }
}

}  // namespace Engine
