// ScreenSafeAreaAdaptionDataEntry: one rect that avoids the unsafe margins, edge by edge.
#pragma once

#include <optional>

#include "kestrel/engine/math/Vector2.h"
#include "kestrel/engine/object/Ref.h"
#include "kestrel/engine/ui/RectTransform.h"

namespace KTOV_Lumen::Slot
{

// How one edge of a rect reacts to the border on its side.
enum class ScreenSafeAreaAdaptionMode : int
{
    None = 0,                            // untouched
    ToBorder = 1,                        // moves inwards by the border
    FollowTheOtherSideKeepSize = 2,      // moves as far as the opposite edge moves to its border
    FollowTheOtherSideInProportion = 3,  // moves in proportion to its distance from the centre
};

// The rect's own anchors are captured at its first adaption (CachedAnchorMin/Max) and restored
// before each later one, so adapting again never adds up; clearing them captures anew.
struct ScreenSafeAreaAdaptionDataEntry
{
    ::Engine::Ref<::Engine::RectTransform> RectTransform;
    ScreenSafeAreaAdaptionMode LeftMode = ScreenSafeAreaAdaptionMode::None;
    ScreenSafeAreaAdaptionMode RightMode = ScreenSafeAreaAdaptionMode::None;
    ScreenSafeAreaAdaptionMode BottomMode = ScreenSafeAreaAdaptionMode::None;
    ScreenSafeAreaAdaptionMode TopMode = ScreenSafeAreaAdaptionMode::None;
    std::optional<::Engine::Vector2> CachedAnchorMin;
    std::optional<::Engine::Vector2> CachedAnchorMax;
};

}  // namespace KTOV_Lumen::Slot
