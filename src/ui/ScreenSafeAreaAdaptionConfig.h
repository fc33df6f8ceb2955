// ScreenSafeAreaAdaptionConfig: one named set of safe-area borders, one per screen orientation.
#pragma once

#include <string>

#include "kestrel/engine/math/Vector4.h"

namespace KTOV_Lumen::Slot
{

// Borders are fractions of the parent rect (anchor units, 0 to 1): x = left, y = right,
// z = bottom, w = top. ScreenWidth and ScreenHeight name the reference screen only.
struct ScreenSafeAreaAdaptionConfig
{
    std::string Name;
    int ScreenWidth = 0;
    int ScreenHeight = 0;
    ::Engine::Vector4 PortraitBorder;
    ::Engine::Vector4 PortraitUpsideDownBorder;
    ::Engine::Vector4 LandscapeLeftBorder;
    ::Engine::Vector4 LandscapeRightBorder;
};

}  // namespace KTOV_Lumen::Slot
