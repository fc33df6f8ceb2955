// SkeletonGraphicExtension: plays animations on a UI skeleton graphic for Lua and the launch screen.
#pragma once

#include <string>

namespace Platform::Spine
{
class SkeletonGraphic;
}

namespace KTOV_Lumen::Slot
{

// Static operations that Lua calls as methods of the graphic. Main thread only.
class SkeletonGraphicExtension
{
public:
    SkeletonGraphicExtension() = delete;

    // Resets the skeleton's slots to the setup pose, sets the animation on track 0 with the loop
    // flag (replacing what plays there) and returns its duration in seconds. The name is not
    // checked: an unknown one fails with the runtime's ArgumentException "Animation not found: ".
    // A null graphic is ArgumentNullException; one without skeleton data InvalidOperationException.
    static float PlaySpineAnimation(Platform::Spine::SkeletonGraphic* graphic,
                                    const std::string& animationName, bool loop);
};

}  // namespace KTOV_Lumen::Slot
