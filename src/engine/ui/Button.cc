// Button: a press reaches the listeners only through an interactable button.
#include "kestrel/engine/ui/Button.h"

namespace Engine
{

bool Button::Press()
{
    if (!IsInteractable())
    {
        return false;
    }
    m_OnClick.Invoke();
    return true;
}

}  // namespace Engine
