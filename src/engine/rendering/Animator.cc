// Animator: Play is recorded, nothing animates headless.
#include "kestrel/engine/rendering/Animator.h"

namespace Engine
{

void Animator::Play(const std::string& stateName, int layer, float normalizedTime)
{
    m_CurrentState = stateName;
    m_PlayCalls.push_back(PlayCall{stateName, layer, normalizedTime});
}

float Animator::CurrentStateLength(int) const
{
    AnimationClip* clip = m_Controller ? m_Controller->FindClip(m_CurrentState) : nullptr;
    return clip != nullptr ? clip->length() : 0;
}

}  // namespace Engine
