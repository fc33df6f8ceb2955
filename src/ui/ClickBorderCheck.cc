// ClickBorderCheck: the border flag and the release check.
#include "kestrel/ui/ClickBorderCheck.h"

#include "kestrel/engine/device/Input.h"

namespace KTOV_Lumen::Slot
{

// Keeps a flag from enter and exit events and polls it against the button release in Update.
void ClickBorderCheck::OnPointerEnter(::Engine::PointerEventData&)
{
    inBorder = true;
}

void ClickBorderCheck::OnPointerExit(::Engine::PointerEventData&)
{
    inBorder = false;
}

void ClickBorderCheck::Update()
{
    if (::Engine::Input::GetMouseButtonUp(0) && !inBorder && BeyondBorderAction)
    {
        // Runs a copy, so the action may replace or clear BeyondBorderAction while it executes.
        const std::function<void()> action = BeyondBorderAction;
        action();
    }
}

}  // namespace KTOV_Lumen::Slot
