// SkeletonGraphic: building the skeleton from its data and the per-frame advance.
#include "kestrel/platform/SkeletonGraphic.h"

#include "kestrel/engine/object/Time.h"

namespace Platform::Spine
{

// SetSkeletonData does the building, whether code calls it or Awake with the scene's clips; Update
// and ResetAnimationPose act on what it built and do nothing without data.
void SkeletonGraphic::SetSkeletonData(std::shared_ptr<const SkeletonData> data)
{
    m_Data = std::move(data);
    // Dropped before the null check, so clearing the data also makes IsValid false.
    m_State.reset();
    m_Skeleton.reset();
    if (!m_Data)
    {
        return;
    }
    m_Skeleton = std::make_unique<Platform::Spine::Skeleton>(m_Data);
    m_State = std::make_unique<Platform::Spine::AnimationState>(m_Data);
    if (!startingAnimation.empty())
    {
        m_State->SetAnimation(0, startingAnimation, startingLoop);
    }
}

void SkeletonGraphic::ResetAnimationPose()
{
    if (m_Skeleton)
    {
        m_Skeleton->SetToSetupPose();
    }
}

void SkeletonGraphic::Awake()
{
    // Data set before Awake wins over the clip list.
    if (!m_Data && !m_AnimationClips.empty())
    {
        SetSkeletonData(SkeletonData::FromClipList(m_AnimationClips));
    }
}

void SkeletonGraphic::Update()
{
    if (m_State)
    {
        // A 0.02 s frame at timeScale 0.5 advances 0.01 s.
        m_State->Update(::Engine::Time::deltaTime() * timeScale);
    }
}

}  // namespace Platform::Spine
