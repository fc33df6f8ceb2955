// IScreenTap: where the tap effects learn whether a finger (or the mouse) is down, and where.
#pragma once

#include "kestrel/engine/math/Vector2.h"

namespace KTOV_Lumen::Slot::ScreenTapFX
{

class IScreenTap
{
public:
    virtual ~IScreenTap() = default;
    virtual bool IsOnTouch() = 0;
    // False, with (0, 0), when there is no position.
    virtual bool GetTouchPosition(Engine::Vector2& position) = 0;
};

}  // namespace KTOV_Lumen::Slot::ScreenTapFX
