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
    // PlaySpineAnimation with the graphic's starting animation and starting loop flag.
    static float PlayDefaultAnimation(Platform::Spine::SkeletonGraphic* graphic);
    // PlayDefaultAnimation, then the track-0 entry's time := Engine::Random::Range(0, duration).
    static void PlayDefaultAnimationAtRandomTime(Platform::Spine::SkeletonGraphic* graphic);
    // Queues the animation on track 0 after what plays there, `delay` seconds after it starts
    // (the runtime's AddAnimation); returns the queued animation's duration plus the delay. The
    // name is not checked, as for PlaySpineAnimation.
    static float AddSpineAnimation(Platform::Spine::SkeletonGraphic* graphic,
                                   const std::string& animationName, bool loop, float delay);
};

}  // namespace KTOV_Lumen::Slot
