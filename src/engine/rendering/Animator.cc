// Animator: state changes with their notifications, the per-frame advance and the transitions.
#include "kestrel/engine/rendering/Animator.h"

#include <cmath>

#include "kestrel/engine/object/Time.h"
#include "kestrel/framework/core/Crc32.h"

namespace Engine
{

// Runs one current state, identified by name, for all layers. Play and the transitions taken in
// Advance both switch through ChangeState, and both Update forms move time through Advance.
// Behaviours are called in the middle of this work and may call back in, so each state change or
// disable bumps m_StateSerial; a loop that sees another serial, or its animator destroyed, stops
// at once.
int Animator::StringToHash(const std::string& name)
{
    return static_cast<int>(VEX::Kestrel::Core::Algorithm::Crc32::Sum(std::string_view(name)));
}

bool AnimatorStateInfo::IsName(const std::string& name) const
{
    return shortNameHash == Animator::StringToHash(name);
}

void Animator::Play(const std::string& stateName, int layer, float normalizedTime)
{
    m_PlayCalls.push_back(PlayCall{stateName, layer, normalizedTime});
    const float length =
        m_Controller && m_Controller->FindClip(stateName) ? m_Controller->FindClip(stateName)->length() : 0;
    // A normalized 0.5 in a 2 second clip starts at 1 second; infinite or NaN input starts at 0. A
    // name without a clip has length 0 but still becomes the current state.
    const float start = std::isfinite(normalizedTime) ? normalizedTime * length : 0;
    ChangeState(stateName, start);
}

float Animator::CurrentStateLength(int) const
{
    AnimationClip* clip = m_Controller ? m_Controller->FindClip(m_CurrentState) : nullptr;
    return clip != nullptr ? clip->length() : 0;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const
{
    AnimatorStateInfo info;
    info.shortNameHash = StringToHash(m_CurrentState);
    info.length = CurrentStateLength(layer);
    // Not wrapped or clamped: 3 seconds into a 2 second clip gives 1.5.
    info.normalizedTime = info.length > 0 ? m_StateTime / info.length : 0;
    return info;
}

void Animator::ChangeState(const std::string& next, float time)
{
    const int serial = ++m_StateSerial;
    Ref<Animator> self(this);
    if (!m_CurrentState.empty() && m_Controller)
    {
        // Taken before the state is overwritten, so OnStateExit gets the time and length of the
        // state being left.
        const AnimatorStateInfo left = GetCurrentAnimatorStateInfo(0);
        for (StateMachineBehaviour* behaviour : m_Controller->BehavioursOf(m_CurrentState))
        {
            behaviour->OnStateExit(this, left, 0);
            // self is tested first because m_StateSerial can't be read once the animator is
            // destroyed.
            if (!self || serial != m_StateSerial)
            {
                return;
            }
        }
    }
    m_CurrentState = next;
    m_StateTime = time;
    if (!m_Controller)
    {
        return;
    }
    const AnimatorStateInfo entered = GetCurrentAnimatorStateInfo(0);
    for (StateMachineBehaviour* behaviour : m_Controller->BehavioursOf(next))
    {
        behaviour->OnStateEnter(this, entered, 0);
        if (!self || serial != m_StateSerial)
        {
            return;
        }
    }
}

void Animator::Update()
{
    Advance(Time::deltaTime());
}

void Animator::Update(float deltaTime)
{
    m_UpdateCalls.push_back(deltaTime);
    Advance(deltaTime);
}

void Animator::Advance(float deltaTime)
{
    if (m_CurrentState.empty() || !m_Controller)
    {
        return;
    }
    // Time moves before the snapshot below, so OnStateUpdate sees the time this step reached.
    m_StateTime += deltaTime * m_Speed;
    const int serial = m_StateSerial;
    Ref<Animator> self(this);
    const AnimatorStateInfo playing = GetCurrentAnimatorStateInfo(0);
    for (StateMachineBehaviour* behaviour : m_Controller->BehavioursOf(m_CurrentState))
    {
        behaviour->OnStateUpdate(this, playing, 0);
        if (!self || serial != m_StateSerial)
        {
            return;
        }
    }
    const float length = CurrentStateLength(0);
    for (const RuntimeAnimatorController::Transition& transition : m_Controller->transitions())
    {
        if (transition.from != m_CurrentState)
        {
            continue;
        }
        // Without a clip the length is 0, so an untriggered transition applies as soon as the time
        // is 0 or more.
        if (!transition.trigger.empty() ? IsTriggerSet(transition.trigger) : m_StateTime >= length)
        {
            if (!transition.trigger.empty())
            {
                // Consumed before the change, so a trigger that a behaviour sets again during
                // ChangeState stays set.
                m_Triggers.erase(transition.trigger);
            }
            // A copy: a behaviour may change the controller's list.
            const std::string to = transition.to;
            // At most one transition per advance, and overshoot is dropped: reaching 1.2 in a 1
            // second state starts the next one at 0, not 0.2.
            ChangeState(to, 0);
            return;
        }
    }
}

void Animator::OnDisable()
{
    // Stops a ChangeState or Advance that is still running when one of its behaviours disables the
    // animator. Triggers and the recorded calls are kept.
    ++m_StateSerial;
    m_CurrentState.clear();
    m_StateTime = 0;
}

}  // namespace Engine
