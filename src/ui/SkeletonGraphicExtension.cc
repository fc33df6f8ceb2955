// SkeletonGraphicExtension: the pose reset, the track-0 play and queue, the default animation.
#include "kestrel/ui/SkeletonGraphicExtension.h"

#include "kestrel/engine/math/Random.h"
#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/platform/SkeletonGraphic.h"

namespace KTOV_Lumen::Slot
{

namespace
{

// Plays and queues animations on track 0 of a skeleton graphic. The operations get their animation
// state through this check, which throws for a null graphic or a missing state, so the code after
// it can use both. The default and random-time variants build on PlaySpineAnimation.
Platform::Spine::AnimationState& StateOf(Platform::Spine::SkeletonGraphic* graphic)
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
    return *graphic->AnimationState();
}

}  // namespace

float SkeletonGraphicExtension::PlaySpineAnimation(Platform::Spine::SkeletonGraphic* graphic,
                                                   const std::string& animationName, bool loop)
{
    Platform::Spine::AnimationState& state = StateOf(graphic);
    if (auto* skeleton = graphic->Skeleton())
    {
        // Setting an animation does not undo slot changes left by the previous one, such as
        // swapped attachments, so they are reset first.
        skeleton->SetSlotsToSetupPose();
    }
    return state.SetAnimation(0, animationName, loop)->Animation().duration;
}

float SkeletonGraphicExtension::PlayDefaultAnimation(Platform::Spine::SkeletonGraphic* graphic)
{
    // Called for its checks alone: the next line reads fields of graphic before PlaySpineAnimation
    // could reject a null.
    StateOf(graphic);
    return PlaySpineAnimation(graphic, graphic->startingAnimation, graphic->startingLoop);
}

void SkeletonGraphicExtension::PlayDefaultAnimationAtRandomTime(Platform::Spine::SkeletonGraphic* graphic)
{
    const float duration = PlayDefaultAnimation(graphic);
    // Track 0 has an entry here because PlayDefaultAnimation has just set one.
    graphic->AnimationState()->GetCurrent(0)->SetTrackTime(::Engine::Random::Range(0, duration));
}

float SkeletonGraphicExtension::AddSpineAnimation(Platform::Spine::SkeletonGraphic* graphic,
                                                  const std::string& animationName, bool loop, float delay)
{
    // An animation of 2 seconds queued with a delay of 0.5 returns 2.5.
    return StateOf(graphic).AddAnimation(0, animationName, loop, delay)->Animation().duration + delay;
}

}  // namespace KTOV_Lumen::Slot
