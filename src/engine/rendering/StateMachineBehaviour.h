// StateMachineBehaviour: a script placed on an animator state, told when the state is entered
// and left.
#pragma once

#include "kestrel/engine/object/Object.h"
#include "kestrel/engine/rendering/AnimatorStateInfo.h"

namespace Engine
{

class Animator;

// Stands for the engine's state machine behaviour. Headless it belongs to the controller state
// it was added to (RuntimeAnimatorController::AddBehaviour), so animators that share a
// controller share its behaviours. Main thread only.
class StateMachineBehaviour : public Object
{
public:
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<Object>();
    }

    virtual void OnStateEnter(Animator* animator, const AnimatorStateInfo& stateInfo, int layerIndex) {}
    virtual void OnStateExit(Animator* animator, const AnimatorStateInfo& stateInfo, int layerIndex) {}
    // Each animator update while the state plays, after its time has advanced.
    virtual void OnStateUpdate(Animator* animator, const AnimatorStateInfo& stateInfo, int layerIndex) {}

protected:
    StateMachineBehaviour() = default;
};

}  // namespace Engine
