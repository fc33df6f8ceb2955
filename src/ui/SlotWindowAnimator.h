// SlotWindowAnimator: plays a pop-up window's open and close animations and reports when they end.
#pragma once

#include <functional>
#include <string>

#include "kestrel/engine/object/Ref.h"
#include "kestrel/engine/object/ScriptBehaviour.h"
#include "kestrel/engine/rendering/Animator.h"
#include "kestrel/ui/SlotWindowCustomBehavior.h"

namespace KTOV_Lumen::Slot
{

// The animator is off except while a state plays. Other states are refused while an open or a
// close runs. An open is reported at the end of the frame in which its state was left, a close
// at once; a close requested during an open silences that open. Registered as
// "KTOV_Lumen.Slot.SlotWindowAnimator". Main thread only.
class SlotWindowAnimator : public ::Engine::ScriptBehaviour
{
public:
    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<::Engine::ScriptBehaviour>();
        d.Field("playOpenAnimation", &SlotWindowAnimator::playOpenAnimation)
            .Field("playCloseAnimation", &SlotWindowAnimator::playCloseAnimation)
            .Field("animator", &SlotWindowAnimator::animator)
            .Field("isOpening", &SlotWindowAnimator::isOpening)
            .Field("isClosing", &SlotWindowAnimator::isClosing)
            .Constant("OpenAnimationName", std::string(OpenAnimationName))
            .Constant("CloseAnimationName", std::string(CloseAnimationName))
            .Property(
                "OnOpenAnimationCompleted",
                +[](const SlotWindowAnimator& w) { return w.OnOpenAnimationCompleted; },
                +[](SlotWindowAnimator& w, std::function<void()> f)
                { w.OnOpenAnimationCompleted = std::move(f); })
            .Property(
                "OnCloseAnimationCompleted",
                +[](const SlotWindowAnimator& w) { return w.OnCloseAnimationCompleted; },
                +[](SlotWindowAnimator& w, std::function<void()> f)
                { w.OnCloseAnimationCompleted = std::move(f); })
            .Property("IsPlaying", &SlotWindowAnimator::IsPlaying)
            .Method("Play", &SlotWindowAnimator::Play)
            .Method("Stop", &SlotWindowAnimator::Stop)
            .Method("GetCurrAnimatorStateLength", &SlotWindowAnimator::GetCurrAnimatorStateLength);
    }

    static constexpr const char* OpenAnimationName = "OpenAnimation";
    static constexpr const char* CloseAnimationName = "CloseAnimation";

    // Scene settings; the two flags are for Lua, the component does not read them.
    bool playOpenAnimation = false;
    bool playCloseAnimation = false;
    ::Engine::Ref<::Engine::Animator> animator;
    // Found on the animator at each enable; may be absent.
    ::Engine::Ref<SlotWindowOpenStateMachineBehavior> slotWindowOpenStateMachineBehavior;
    ::Engine::Ref<SlotWindowCloseStateMachineBehavior> slotWindowCloseStateMachineBehavior;
    std::function<void()> OnCloseAnimationCompleted;
    std::function<void()> OnOpenAnimationCompleted;
    bool isOpening = false;
    bool isClosing = false;

    // The animator is enabled.
    bool IsPlaying() const;

    // "OpenAnimation" is never refused and wires the open marker again; "CloseAnimation" silences
    // the open marker; any other state is refused (warning) while an open or a close runs.
    void Play(const std::string& stateName, int layer, float normalizedTime);
    // Ends the running animation: nothing when the animator is off; otherwise it goes off and a
    // running open or close is reported unless ignoreCallbacks.
    void Stop(bool ignoreCallbacks);
    // The engine's length of the animator's current state; 0 without an animator.
    float GetCurrAnimatorStateLength(int layer) const;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void WireOpenMarker();
    void OpenCompleted();
    void CloseCompleted();
    ::Engine::Coroutine FinishOpen();
};

}  // namespace KTOV_Lumen::Slot
