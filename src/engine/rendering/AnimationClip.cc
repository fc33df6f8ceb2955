// RuntimeAnimatorController: clip lookups that skip destroyed clips.
#include "kestrel/engine/rendering/AnimationClip.h"

namespace Engine
{

std::vector<AnimationClip*> RuntimeAnimatorController::animationClips() const
{
    std::vector<AnimationClip*> clips;
    for (const Ref<AnimationClip>& clip : m_Clips)
    {
        if (clip)
        {
            clips.push_back(clip.Get());
        }
    }
    return clips;
}

AnimationClip* RuntimeAnimatorController::FindClip(const std::string& state) const
{
    for (AnimationClip* clip : animationClips())
    {
        if (clip->name() == state)
        {
            return clip;
        }
    }
    return nullptr;
}

}  // namespace Engine
