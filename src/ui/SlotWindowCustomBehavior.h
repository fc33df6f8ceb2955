// SlotWindowCustomBehavior: an animator state behaviour that reports when its state is left, and
// the two markers by which the window animator finds the open and the close state.
#pragma once

#include <functional>

#include "kestrel/engine/rendering/StateMachineBehaviour.h"

namespace KTOV_Lumen::Slot
{

// Invokes OnComplete (when set) as the animator leaves the state that carries it. Main thread only.
class SlotWindowCustomBehavior : public ::Engine::StateMachineBehaviour
{
public:
    std::function<void()> OnComplete;

    void OnStateExit(::Engine::Animator* animator, const ::Engine::AnimatorStateInfo& stateInfo,
                     int layerIndex) override;
};

// Placed on the "OpenAnimation" state.
class SlotWindowOpenStateMachineBehavior : public SlotWindowCustomBehavior
{
};

// Placed on the "CloseAnimation" state.
class SlotWindowCloseStateMachineBehavior : public SlotWindowCustomBehavior
{
};

}  // namespace KTOV_Lumen::Slot
