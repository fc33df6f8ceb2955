// AnimatorStateMachineBehavior: an animator state behaviour that hands the state's enter and exit
// to two callbacks.
#pragma once

#include <functional>

#include "kestrel/engine/rendering/StateMachineBehaviour.h"

namespace KTOV_Lumen::Slot
{

// Set by AnimatorListener; an unset callback is skipped. Main thread only.
class AnimatorStateMachineBehavior : public ::Engine::StateMachineBehaviour
{
public:
    using StateCallback = std::function<void(::Engine::Animator*, ::Engine::AnimatorStateInfo, int)>;

    void SetOnStateEnter(StateCallback callback) { m_OnStateEnter = std::move(callback); }
    void SetOnStateExit(StateCallback callback) { m_OnStateExit = std::move(callback); }

    void OnStateEnter(::Engine::Animator* animator, const ::Engine::AnimatorStateInfo& stateInfo,
                      int layerIndex) override;
    void OnStateExit(::Engine::Animator* animator, const ::Engine::AnimatorStateInfo& stateInfo,
                     int layerIndex) override;

private:
    StateCallback m_OnStateEnter;
    StateCallback m_OnStateExit;
};

}  // namespace KTOV_Lumen::Slot
