// AnimatorStateInOutHandler: the hooks, the one-shot callbacks and the animator's on/off.
#include "kestrel/ui/AnimatorStateInOutHandler.h"

#include "kestrel/engine/object/Debug.h"
#include "kestrel/engine/object/GameObject.h"
#include "kestrel/ui/StateInOutBehavior.h"

// Plays one named state at a time and uses the animator's enabled flag as the busy mark.
// PlayAnimation files the callbacks under the state's name and the name under its hash; the hooks
// set in OnEnable report a hash, which OnStateEnter and OnStateExit turn back into the name for
// RunOnce. Hashes that were not filed are ignored. The animator must be set before OnEnable runs,
// or no hooks are made.
void AnimatorStateInOutHandler::OnEnable()
{
    if (!animator)
    {
        Engine::Debug::LogWarning("Animator is invalid ! for " + gameObject()->name());
        return;
    }
    // The behaviours belong to the controller and outlive this component: they hold it weakly.
    Engine::Ref<AnimatorStateInOutHandler> self(this);
    for (StateInOutBehavior* behaviour : animator->GetBehaviours<StateInOutBehavior>())
    {
        behaviour->OnEnter = [self](int hash)
        {
            if (self)
            {
                self->OnStateEnter(hash);
            }
        };
        behaviour->OnExit = [self](int hash)
        {
            if (self)
            {
                self->OnStateExit(hash);
            }
        };
    }
    // A report for a state played before this enable now finds no name and is dropped.
    _hash2Name.clear();
    animator->SetEnabled(false);
}

void AnimatorStateInOutHandler::PlayAnimation(const std::string& animationName, StateCallback onEnter,
                                              StateCallback onExit)
{
    if (animator && animator->enabled())
    {
        Engine::Debug::Log("Animation is playing!");
        return;
    }
    if (!animator)
    {
        Engine::Debug::LogWarning("Animator is invalid !");
        return;
    }
    // From here on further plays are refused until the state exits or the animator is switched
    // off.
    animator->SetEnabled(true);
    // Callbacks and hash are filed before Play, so an enter reported as early as inside that call
    // finds them.
    _onEnterStateDict[animationName] = std::move(onEnter);
    _onExitStateDict[animationName] = std::move(onExit);
    _hash2Name[Engine::Animator::StringToHash(animationName)] = animationName;
    animator->Play(animationName);
}

void AnimatorStateInOutHandler::StopAnimation()
{
    if (animator && animator->enabled())
    {
        animator->SetEnabled(false);
    }
}

void AnimatorStateInOutHandler::SetIsAnimatorEnable(bool value)
{
    if (!animator)
    {
        Engine::Debug::LogWarning("Animator is invalid !");
        return;
    }
    animator->SetEnabled(value);
}

void AnimatorStateInOutHandler::RunOnce(std::map<std::string, StateCallback>& callbacks,
                                        const std::string& name)
{
    auto found = callbacks.find(name);
    if (found == callbacks.end() || !found->second)
    {
        return;
    }
    // Cleared before the call: the callback may play the next state.
    StateCallback callback = std::move(found->second);
    // A moved-from std::function has an unspecified value, so only this assignment makes the entry
    // surely empty for the next report.
    found->second = nullptr;
    callback(name);
}

void AnimatorStateInOutHandler::OnStateEnter(int hash)
{
    auto found = _hash2Name.find(hash);
    if (found == _hash2Name.end())
    {
        return;
    }
    // A copy, because the enter callback may lead to changes in _hash2Name that destroy the stored
    // string.
    const std::string name = found->second;
    RunOnce(_onEnterStateDict, name);
}

void AnimatorStateInOutHandler::OnStateExit(int hash)
{
    auto found = _hash2Name.find(hash);
    if (found == _hash2Name.end())
    {
        return;
    }
    // Copied before the erase, which destroys the stored string.
    const std::string name = found->second;
    _hash2Name.erase(found);
    // Switched off before the exit callback, which may call PlayAnimation: with the animator still
    // enabled that call would be refused, and disabling afterwards would halt the new state.
    if (animator)
    {
        animator->SetEnabled(false);
    }
    RunOnce(_onExitStateDict, name);
}

void AnimatorAutoUpdate::OnEnable()
{
    if (!animator)
    {
        animator = gameObject()->GetComponent<Engine::Animator>();
    }
    if (animator)
    {
        // A step of 0 evaluates the pose without moving time on.
        animator->Update(0);
    }
}
