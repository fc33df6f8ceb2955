// IScreenSafeAreaAdaptionData: what the safe-area manager adapts: entries and a view orientation.
#pragma once

#include <vector>

#include "kestrel/ui/ScreenSafeAreaAdaptionDataEntry.h"

namespace KTOV_Lumen::Slot
{

// A view drawn rotated relative to the screen uses the border of another orientation.
enum class ScreenSafeAreaOrientationMode : int
{
    Default = 0,
    AlwaysLandscapeMinus90Degrees = 1,
    AlwaysLandscape90Degrees = 2,
    AlwaysPortraitMinus90Degrees = 3,
    AlwaysPortrait90Degrees = 4,
};

class IScreenSafeAreaAdaptionData
{
public:
    virtual ~IScreenSafeAreaAdaptionData() = default;

    virtual ScreenSafeAreaOrientationMode ScreenOrientationMode() const = 0;
    // The manager writes the captured anchors back into the entries.
    virtual std::vector<ScreenSafeAreaAdaptionDataEntry>& GetEntries() = 0;
};

}  // namespace KTOV_Lumen::Slot
