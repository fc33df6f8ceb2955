// AnimatorController: an animator wrapped for Lua: play a state and get its length, test the
// current state's name, set a trigger.
#pragma once

#include <optional>
#include <string>

#include "kestrel/engine/object/Ref.h"
#include "kestrel/engine/object/ScriptBehaviour.h"
#include "kestrel/engine/rendering/Animator.h"

namespace KTOV_Lumen::Slot
{

// Takes the animator on its own object when created, drops it when destroyed. Registered as
// "KTOV_Lumen.Slot.AnimatorController". Main thread only.
class AnimatorController : public ::Engine::ScriptBehaviour
{
public:
    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<::Engine::ScriptBehaviour>();
        d.Method("Play", &AnimatorController::Play)
            .Method("IsName", &AnimatorController::IsName)
            .Method("SetTrigger", &AnimatorController::SetTrigger);
    }

    ::Engine::Ref<::Engine::Animator> m_Animator;

    // Plays the state with the engine's default layer and start, and returns the length of the
    // current state of layer 0 right after; -1 (error entry) for a null name or no animator. The
    // loop flag does nothing: looping belongs to the state's clip.
    float Play(const std::optional<std::string>& aniName, bool loop);
    // Whether layer 0 plays that state; false without an animator.
    bool IsName(const std::string& stateName) const;
    void SetTrigger(const std::string& name);

protected:
    void Awake() override;
    void OnDestroy() override;
};

}  // namespace KTOV_Lumen::Slot
