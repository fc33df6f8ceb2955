// ScreenTapMobile: the tap effects' input from the first touch.
#pragma once

#include "kestrel/ui/IScreenTap.h"

namespace KTOV_Lumen::Slot::ScreenTapFX
{

// The first touch: touching while it began or moved this frame (a finger held still counts as
// lifted).
class ScreenTapMobile final : public IScreenTap
{
public:
    bool IsOnTouch() override;
    bool GetTouchPosition(Engine::Vector2& position) override;
};

}  // namespace KTOV_Lumen::Slot::ScreenTapFX
