// Animator: Play is recorded, nothing animates headless.
#include "engine/rendering/Animator.h"

namespace Engine
{

void Animator::Play(const std::string& stateName, int layer, float normalizedTime)
{
    m_CurrentState = stateName;
    m_PlayCalls.push_back(PlayCall{stateName, layer, normalizedTime});
}

}  // namespace Engine
