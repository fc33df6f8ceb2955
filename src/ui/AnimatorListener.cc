// AnimatorListener and AnimatorStateMachineBehavior: the fan-out of state notifications.
#include "kestrel/ui/AnimatorListener.h"

#include "kestrel/engine/object/Debug.h"
#include "kestrel/engine/object/GameObject.h"

namespace KTOV_Lumen::Slot
{

// Forwards an animator's state enters and exits to callbacks set from outside. OnEnable collects
// the animator's behaviours, each setter gives every one of them the same callback, and a
// behaviour calls it when its own OnStateEnter or OnStateExit runs. OnDisable empties the
// callbacks and forgets the behaviours, so callbacks have to be set again after each enable.
void AnimatorStateMachineBehavior::OnStateEnter(::Engine::Animator* animator,
                                                const ::Engine::AnimatorStateInfo& stateInfo, int layerIndex)
{
    if (m_OnStateEnter)
    {
        // Calls a copy because the callback may replace or clear m_OnStateEnter, for instance by
        // disabling the listener; destroying a std::function while it runs is undefined.
        const StateCallback callback = m_OnStateEnter;
        callback(animator, stateInfo, layerIndex);
    }
}

void AnimatorStateMachineBehavior::OnStateExit(::Engine::Animator* animator,
                                               const ::Engine::AnimatorStateInfo& stateInfo, int layerIndex)
{
    if (m_OnStateExit)
    {
        const StateCallback callback = m_OnStateExit;
        callback(animator, stateInfo, layerIndex);
    }
}

::Engine::Animator* AnimatorListener::Animator()
{
    if (!m_AnimatorLookedUp)
    {
        // Set before the result is known, so a lookup that finds nothing is not repeated either.
        m_AnimatorLookedUp = true;
        m_Animator = GetComponent<::Engine::Animator>();
    }
    return m_Animator.Get();
}

void AnimatorListener::OnEnable()
{
    m_StateMachineBehaviors.clear();
    if (::Engine::Animator* animator = Animator())
    {
        for (AnimatorStateMachineBehavior* behaviour :
             animator->GetBehaviours<AnimatorStateMachineBehavior>())
        {
            m_StateMachineBehaviors.emplace_back(behaviour);
        }
    }
    // Means "enabled", not "behaviours found": without an animator the setters loop over an empty
    // list and give no warning.
    m_HasBehaviors = true;
}

void AnimatorListener::OnDisable()
{
    for (const auto& behaviour : m_StateMachineBehaviors)
    {
        if (behaviour)
        {
            // The behaviours are not owned here, so a callback left in place could still be called
            // after the disable.
            behaviour->SetOnStateEnter(nullptr);
            behaviour->SetOnStateExit(nullptr);
        }
    }
    m_StateMachineBehaviors.clear();
    m_HasBehaviors = false;
}

bool AnimatorListener::Fetched(const char* setter) const
{
    if (!m_HasBehaviors)
    {
        ::Engine::Debug::LogWarning(std::string("AnimatorListener.") + setter + " on '" +
                                    gameObject()->name() + "' while the listener is disabled is ignored.");
    }
    return m_HasBehaviors;
}

void AnimatorListener::SetOnStateEnter(AnimatorStateMachineBehavior::StateCallback callback)
{
    if (!Fetched("SetOnStateEnter"))
    {
        return;
    }
    for (const auto& behaviour : m_StateMachineBehaviors)
    {
        if (behaviour)
        {
            // Each behaviour gets its own copy; moving the callback would leave the later ones
            // with an empty one.
            behaviour->SetOnStateEnter(callback);
        }
    }
}

void AnimatorListener::SetOnStateExit(AnimatorStateMachineBehavior::StateCallback callback)
{
    if (!Fetched("SetOnStateExit"))
    {
        return;
    }
    for (const auto& behaviour : m_StateMachineBehaviors)
    {
        if (behaviour)
        {
            behaviour->SetOnStateExit(callback);
        }
    }
}

}  // namespace KTOV_Lumen::Slot
