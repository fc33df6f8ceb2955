// AnimatorStateInOutHandler: plays a named animator state for Lua with one-shot enter and exit
// callbacks; AnimatorAutoUpdate shows the current state's pose as soon as it is enabled.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "kestrel/engine/object/Ref.h"
#include "kestrel/engine/object/ScriptBehaviour.h"
#include "kestrel/engine/rendering/Animator.h"

// The animator stays disabled while no state plays: enabled by PlayAnimation, disabled when the
// played state exits. Each enable hooks the animator's StateInOutBehavior states to this
// handler, replacing what they called before. Main thread only.
class AnimatorStateInOutHandler : public Engine::ScriptBehaviour
{
public:
    using StateCallback = std::function<void(const std::string&)>;

    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<Engine::ScriptBehaviour>();
        d.Field("animator", &AnimatorStateInOutHandler::animator)
            .Method("PlayAnimation", &AnimatorStateInOutHandler::PlayAnimation)
            .Method("StopAnimation", &AnimatorStateInOutHandler::StopAnimation)
            .Property("IsAnimatorEnable", &AnimatorStateInOutHandler::IsAnimatorEnable,
                      &AnimatorStateInOutHandler::SetIsAnimatorEnable);
    }

    Engine::Ref<Engine::Animator> animator;
    std::map<int, std::string> _hash2Name;
    std::map<std::string, StateCallback> _onEnterStateDict;
    std::map<std::string, StateCallback> _onExitStateDict;

    // Refused with "Animation is playing!" while the animator is enabled.
    void PlayAnimation(const std::string& animationName, StateCallback onEnter, StateCallback onExit);
    void StopAnimation();
    bool IsAnimatorEnable() const { return animator && animator->enabled(); }
    void SetIsAnimatorEnable(bool value);

protected:
    void OnEnable() override;

private:
    void OnStateEnter(int hash);
    void OnStateExit(int hash);
    // Runs the stored callback once and leaves its entry empty.
    static void RunOnce(std::map<std::string, StateCallback>& callbacks, const std::string& name);
};

// When enabled, takes the animator beside it if none is set and evaluates it at once.
class AnimatorAutoUpdate : public Engine::ScriptBehaviour
{
public:
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<Engine::ScriptBehaviour>();
        d.Field("animator", &AnimatorAutoUpdate::animator);
    }

    Engine::Ref<Engine::Animator> animator;

protected:
    void OnEnable() override;
};
