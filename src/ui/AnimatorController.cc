// AnimatorController: the checked play and the two animator queries.
#include "kestrel/ui/AnimatorController.h"

#include "kestrel/engine/object/Debug.h"
#include "kestrel/engine/object/GameObject.h"

namespace KTOV_Lumen::Slot
{

// Wraps the Animator that Awake finds through GetComponent and OnDestroy lets go. Each of the
// other methods fetches it from the reference again and copes with its absence: Play logs an error
// and returns -1, IsName answers false and SetTrigger does nothing.
void AnimatorController::Awake()
{
    m_Animator = GetComponent<::Engine::Animator>();
}

void AnimatorController::OnDestroy()
{
    m_Animator = nullptr;
}

// Returns the length that layer 0 reports right after the play call. A negative result means
// nothing was played; the unnamed bool has no effect.
float AnimatorController::Play(const std::optional<std::string>& aniName, bool)
{
    if (!aniName)
    {
        ::Engine::Debug::LogError("Aniamtion name must not be null!");
        return -1;
    }
    ::Engine::Animator* animator = m_Animator.Get();
    if (animator == nullptr)
    {
        ::Engine::Debug::LogError("AnimatorController on '" + gameObject()->name() + "' has no animator.");
        return -1;
    }
    animator->Play(*aniName);
    return animator->GetCurrentAnimatorStateInfo(0).length;
}

bool AnimatorController::IsName(const std::string& stateName) const
{
    const ::Engine::Animator* animator = m_Animator.Get();
    return animator != nullptr && animator->GetCurrentAnimatorStateInfo(0).IsName(stateName);
}

void AnimatorController::SetTrigger(const std::string& name)
{
    if (::Engine::Animator* animator = m_Animator.Get())
    {
        animator->SetTrigger(name);
    }
}

}  // namespace KTOV_Lumen::Slot
