// SkeletonGraphic: a UI graphic that shows a skeleton and advances its animation state each frame.
// Stands for the skeletal-animation runtime's UI skeleton graphic (nothing is drawn headless).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "kestrel/engine/ui/Graphic.h"
#include "kestrel/platform/AnimationState.h"
#include "kestrel/platform/Skeleton.h"
#include "kestrel/platform/SkeletonData.h"

namespace Platform::Spine
{

// The skeleton data comes from code (SetSkeletonData) or from the scene's clip list; building it
// makes the skeleton (in its setup pose) and the animation state, and plays the starting animation
// on track 0 when one is named. While the component is enabled each frame's Update advances the
// state by the scaled frame delta times timeScale. Its colour is the graphic's. Main thread only.
class SkeletonGraphic : public ::Engine::Graphic
{
public:
    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<::Engine::Graphic>();
        d.Field("m_AnimationClips", &SkeletonGraphic::m_AnimationClips)
            .Field("startingAnimation", &SkeletonGraphic::startingAnimation)
            .Field("startingLoop", &SkeletonGraphic::startingLoop)
            .Field("timeScale", &SkeletonGraphic::timeScale);
    }

    // Scene settings.
    std::vector<std::string> m_AnimationClips;  // "name=seconds" each; used when no data was set
    std::string startingAnimation;
    bool startingLoop = false;
    float timeScale = 1;

    // Replaces the data, the skeleton and the state.
    void SetSkeletonData(std::shared_ptr<const SkeletonData> data);
    const SkeletonData* skeletonData() const { return m_Data.get(); }
    // Null while there is no skeleton data.
    Platform::Spine::Skeleton* Skeleton() const { return m_Skeleton.get(); }
    Platform::Spine::AnimationState* AnimationState() const { return m_State.get(); }
    bool IsValid() const { return m_Skeleton != nullptr; }

    // The runtime's pose reset: the skeleton back to its setup pose.
    void ResetAnimationPose();

protected:
    void Awake() override;
    void Update() override;

private:
    std::shared_ptr<const SkeletonData> m_Data;
    std::unique_ptr<Platform::Spine::Skeleton> m_Skeleton;
    std::unique_ptr<Platform::Spine::AnimationState> m_State;
};

}  // namespace Platform::Spine
