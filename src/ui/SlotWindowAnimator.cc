// SlotWindowAnimator: the marker wiring, the refusal of other states and the two completions.
#include "kestrel/ui/SlotWindowAnimator.h"

#include "kestrel/engine/object/Debug.h"
#include "kestrel/engine/object/GameObject.h"

namespace KTOV_Lumen::Slot
{

// Runs a window's open and close states and turns the animator's state exits into completion
// callbacks. OnEnable finds the two marker behaviours and gives them handlers; Play sets the
// opening or closing flag and starts the state; leaving that state fires the marker, which leads
// to OpenCompleted or CloseCompleted. Stop can reach the same completions without the marker. The
// flags are shared by all these paths and decide what Play refuses and what Stop reports.
void SlotWindowCustomBehavior::OnStateExit(::Engine::Animator*, const ::Engine::AnimatorStateInfo&, int)
{
    if (OnComplete)
    {
        // A copy: the handler may clear or replace OnComplete.
        const std::function<void()> complete = OnComplete;
        complete();
    }
}

bool SlotWindowAnimator::IsPlaying() const
{
    return animator && animator->enabled();
}

void SlotWindowAnimator::Awake()
{
    if (animator)
    {
        // Keeps the animator from running its default state before Play asks for one.
        animator->SetEnabled(false);
    }
}

void SlotWindowAnimator::OnEnable()
{
    // Cleared first so that markers found at an earlier enable are not kept when the animator is
    // gone or no longer has them.
    slotWindowOpenStateMachineBehavior = nullptr;
    slotWindowCloseStateMachineBehavior = nullptr;
    if (!animator)
    {
        return;
    }
    const auto opens = animator->GetBehaviours<SlotWindowOpenStateMachineBehavior>();
    const auto closes = animator->GetBehaviours<SlotWindowCloseStateMachineBehavior>();
    if (!opens.empty())
    {
        slotWindowOpenStateMachineBehavior = opens.front();
    }
    if (!closes.empty())
    {
        slotWindowCloseStateMachineBehavior = closes.front();
    }
    WireOpenMarker();
    if (SlotWindowCloseStateMachineBehavior* close = slotWindowCloseStateMachineBehavior.Get())
    {
        ::Engine::Ref<SlotWindowAnimator> self(this);
        // The handler holds a Ref and not a bare this, so a marker that outlives the component
        // finds null and does nothing.
        close->OnComplete = [self]
        {
            if (SlotWindowAnimator* window = self.Get())
            {
                window->CloseCompleted();
            }
        };
    }
}

void SlotWindowAnimator::WireOpenMarker()
{
    if (SlotWindowOpenStateMachineBehavior* open = slotWindowOpenStateMachineBehavior.Get())
    {
        ::Engine::Ref<SlotWindowAnimator> self(this);
        open->OnComplete = [self]
        {
            if (SlotWindowAnimator* window = self.Get())
            {
                window->OpenCompleted();
            }
        };
    }
}

void SlotWindowAnimator::OnDisable()
{
    // Switching the window off drops a running open or close without calling its handler.
    Stop(true);
}

void SlotWindowAnimator::Play(const std::string& stateName, int layer, float normalizedTime)
{
    ::Engine::Animator* target = animator.Get();
    if (target == nullptr)
    {
        ::Engine::Debug::LogWarning("SlotWindowAnimator on '" + gameObject()->name() + "' has no animator.");
        return;
    }
    if (stateName == OpenAnimationName)
    {
        // Renewed here too, so an open after a close that cut an earlier one short still reports.
        WireOpenMarker();
        isOpening = true;
    }
    else if (stateName == CloseAnimationName)
    {
        if (SlotWindowOpenStateMachineBehavior* open = slotWindowOpenStateMachineBehavior.Get())
        {
            open->OnComplete = nullptr;
        }
        isClosing = true;
    }
    else if (isClosing || isOpening)
    {
        ::Engine::Debug::LogWarning("Trying to play [" + stateName + "] during open/close animation.");
        return;
    }
    // Awake and both completions leave the animator off, so each accepted play has to turn it on
    // again.
    target->SetEnabled(true);
    target->Play(stateName, layer, normalizedTime);
}

void SlotWindowAnimator::Stop(bool ignoreCallbacks)
{
    ::Engine::Animator* target = animator.Get();
    // The enabled check also makes a second Stop in a row do nothing, so one animation is not
    // reported twice that way.
    if (target == nullptr || !target->enabled())
    {
        return;
    }
    target->SetEnabled(false);
    if (isOpening)
    {
        if (ignoreCallbacks)
        {
            isOpening = false;
        }
        else
        {
            // This only starts the coroutine, so isOpening stays true after Stop returns, until
            // the frame ends.
            OpenCompleted();
        }
    }
    else if (isClosing)
    {
        if (ignoreCallbacks)
        {
            isClosing = false;
        }
        else
        {
            CloseCompleted();
        }
    }
}

float SlotWindowAnimator::GetCurrAnimatorStateLength(int layer) const
{
    return animator ? animator->CurrentStateLength(layer) : 0;
}

void SlotWindowAnimator::OpenCompleted()
{
    StartCoroutine(FinishOpen());
}

::Engine::Coroutine SlotWindowAnimator::FinishOpen()
{
    // Until this wait is over isOpening still holds, so Play keeps refusing states other than open
    // and close.
    co_await ::Engine::WaitForEndOfFrame{};
    isOpening = false;
    if (animator)
    {
        animator->SetEnabled(false);
    }
    if (OnOpenAnimationCompleted)
    {
        // The flag is cleared and the animator switched off before the handler runs, so a state
        // the handler plays is not turned off again by this completion.
        const std::function<void()> completed = OnOpenAnimationCompleted;
        completed();
    }
}

void SlotWindowAnimator::CloseCompleted()
{
    // Runs inside the caller, with no wait: the close handler has finished before the marker's
    // exit call or Stop returns.
    isClosing = false;
    if (animator)
    {
        animator->SetEnabled(false);
    }
    if (OnCloseAnimationCompleted)
    {
        const std::function<void()> completed = OnCloseAnimationCompleted;
        completed();
    }
}

}  // namespace KTOV_Lumen::Slot
