// SkeletonGraphicExtension: the pose reset and the track-0 play.
#include "kestrel/ui/SkeletonGraphicExtension.h"

#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/platform/SkeletonGraphic.h"

namespace KTOV_Lumen::Slot
{

float SkeletonGraphicExtension::PlaySpineAnimation(Platform::Spine::SkeletonGraphic* graphic,
                                                   const std::string& animationName, bool loop)
{
    if (graphic == nullptr)
    {
        throw VEX::Kestrel::Core::ArgumentNullException("skeletonGraphic");
    }
    if (graphic->AnimationState() == nullptr)
    {
        throw VEX::Kestrel::Core::InvalidOperationException("The skeleton graphic '" + graphic->name() +
                                                            "' has no skeleton data.");
    }
    if (auto* skeleton = graphic->Skeleton())
    {
        skeleton->SetSlotsToSetupPose();
    }
    return graphic->AnimationState()->SetAnimation(0, animationName, loop)->Animation().duration;
}

}  // namespace KTOV_Lumen::Slot
