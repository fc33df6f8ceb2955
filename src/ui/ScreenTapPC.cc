// ScreenTapPC: touching and position from mouse button 0.
#include "kestrel/ui/ScreenTapPC.h"

#include "kestrel/engine/device/Input.h"

namespace KTOV_Lumen::Slot::ScreenTapFX
{

bool ScreenTapPC::IsOnTouch()
{
    return Engine::Input::GetMouseButtonDown(0) || Engine::Input::GetMouseButton(0);
}

bool ScreenTapPC::GetTouchPosition(Engine::Vector2& position)
{
    position = Engine::Input::mousePosition();
    return true;
}

}  // namespace KTOV_Lumen::Slot::ScreenTapFX
