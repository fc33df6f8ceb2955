// RuntimeAnimatorController: clip and behaviour lookups that skip destroyed objects.
#include "kestrel/engine/rendering/AnimationClip.h"

namespace Engine
{

// Looks up an animator's clips and behaviours through weak references, leaving out those whose
// object is gone. Each list is built anew per call, so Animator's notification loops are
// undisturbed when a callback adds a behaviour. Clips are found by name through the list of live
// ones, so the first live clip wins among duplicates.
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

namespace Engine
{

// The state name is not checked against the clips, and a behaviour added twice to one state is
// listed, and told, twice.
void RuntimeAnimatorController::AddBehaviour(const std::string& state, StateMachineBehaviour* behaviour)
{
    if (behaviour != nullptr)
    {
        m_Behaviours.push_back({state, behaviour});
    }
}

std::vector<StateMachineBehaviour*> RuntimeAnimatorController::BehavioursOf(const std::string& state) const
{
    std::vector<StateMachineBehaviour*> found;
    for (const PlacedBehaviour& placed : m_Behaviours)
    {
        if (placed.state == state && placed.behaviour)
        {
            found.push_back(placed.behaviour.Get());
        }
    }
    return found;
}

}  // namespace Engine
