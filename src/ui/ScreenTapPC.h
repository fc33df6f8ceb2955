// ScreenTapPC: the tap effects' input from the mouse.
#pragma once

#include "kestrel/ui/IScreenTap.h"

namespace KTOV_Lumen::Slot::ScreenTapFX
{

// Mouse button 0, pressed this frame or held, at the mouse position.
class ScreenTapPC final : public IScreenTap
{
public:
    bool IsOnTouch() override;
    bool GetTouchPosition(Engine::Vector2& position) override;
};

}  // namespace KTOV_Lumen::Slot::ScreenTapFX
