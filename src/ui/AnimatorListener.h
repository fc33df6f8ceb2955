// AnimatorListener: fans the state enters and exits of every state of an animator out to one
// enter callback and one exit callback.
#pragma once

#include <vector>

#include "kestrel/engine/object/Ref.h"
#include "kestrel/engine/object/ScriptBehaviour.h"
#include "kestrel/engine/rendering/Animator.h"
#include "kestrel/ui/AnimatorStateMachineBehavior.h"

namespace KTOV_Lumen::Slot
{

// The behaviours are fetched when the listener is enabled and released (callbacks cleared) when
// it is disabled; the setters act only in between (a warning otherwise). Registered as
// "KTOV_Lumen.Slot.AnimatorListener". Main thread only.
class AnimatorListener : public ::Engine::ScriptBehaviour
{
public:
    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<::Engine::ScriptBehaviour>();
        d.Property("Animator", &AnimatorListener::Animator)
            .Method("SetOnStateEnter", &AnimatorListener::SetOnStateEnter)
            .Method("SetOnStateExit", &AnimatorListener::SetOnStateExit);
    }

    // The animator on the same object, looked up on first use.
    ::Engine::Animator* Animator();

    // The last call wins for every behaviour.
    void SetOnStateEnter(AnimatorStateMachineBehavior::StateCallback callback);
    void SetOnStateExit(AnimatorStateMachineBehavior::StateCallback callback);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    bool Fetched(const char* setter) const;

    ::Engine::Ref<::Engine::Animator> m_Animator;
    bool m_AnimatorLookedUp = false;
    bool m_HasBehaviors = false;
    std::vector<::Engine::Ref<AnimatorStateMachineBehavior>> m_StateMachineBehaviors;
};

}  // namespace KTOV_Lumen::Slot
