// StateInOutBehavior, LockWobbleAnim: animator state behaviours: one reports its state's enter
// and exit, the other freezes the object once its state's first loop has played.
#pragma once

#include <functional>

#include "kestrel/engine/rendering/Animator.h"
#include "kestrel/engine/rendering/StateMachineBehaviour.h"

// Calls OnEnter and OnExit (each if set) with the state's short name hash.
class StateInOutBehavior : public Engine::StateMachineBehaviour
{
public:
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<Engine::StateMachineBehaviour>();
    }

    std::function<void(int)> OnEnter;
    std::function<void(int)> OnExit;

    void OnStateEnter(Engine::Animator*, const Engine::AnimatorStateInfo& stateInfo, int) override
    {
        if (OnEnter)
        {
            OnEnter(stateInfo.shortNameHash);
        }
    }
    void OnStateExit(Engine::Animator*, const Engine::AnimatorStateInfo& stateInfo, int) override
    {
        if (OnExit)
        {
            OnExit(stateInfo.shortNameHash);
        }
    }
};

// Once the state's normalised time passes 1 it disables the animator, which keeps the last pose.
class LockWobbleAnim : public Engine::StateMachineBehaviour
{
public:
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<Engine::StateMachineBehaviour>();
    }

    void OnStateUpdate(Engine::Animator* animator, const Engine::AnimatorStateInfo& stateInfo, int) override
    {
        if (animator != nullptr && stateInfo.normalizedTime > 1)
        {
            animator->SetEnabled(false);
        }
    }
};
