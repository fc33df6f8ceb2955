// ScreenTapMobile: touching and position from the first touch.
#include "kestrel/ui/ScreenTapMobile.h"

#include "kestrel/engine/device/Input.h"

namespace KTOV_Lumen::Slot::ScreenTapFX
{

// Reports the first touch only, and its phase is read once the count shows that a touch exists.
bool ScreenTapMobile::IsOnTouch()
{
    if (Engine::Input::touchCount() < 1)
    {
        return false;
    }
    const Engine::TouchPhase phase = Engine::Input::GetTouch(0).phase;
    return phase == Engine::TouchPhase::Began || phase == Engine::TouchPhase::Moved;
}

bool ScreenTapMobile::GetTouchPosition(Engine::Vector2& position)
{
    if (Engine::Input::touchCount() < 1)
    {
        // Without a touch the caller's position is overwritten with zero, so the false result is
        // what tells this from a real corner touch.
        position = {0, 0};
        return false;
    }
    position = Engine::Input::GetTouch(0).position;
    return true;
}

}  // namespace KTOV_Lumen::Slot::ScreenTapFX
