// Tween: the clock (delay, loops, yoyo), the eases and the callbacks' order.
#include "kestrel/platform/Tween.h"

#include <cmath>
#include <numbers>

namespace Platform
{

// Turns elapsed time into a shown state and runs the callbacks around it. Advance moves m_Clock,
// takes off the delay to get m_Position, and Show maps that to a place within one loop for the
// subclass's Apply, which can ease it through EasedFraction. Goto and Kill set the position
// directly and share the same start step, guarded by m_Started. Finish is the common way out for
// tweens that end with callbacks.
float Evaluate(Ease ease, float t)
{
    constexpr float kPi = std::numbers::pi_v<float>;
    constexpr float kBack = 1.70158f;
    switch (ease)
    {
        case Ease::Linear:
            return t;
        case Ease::InSine:
            return 1 - std::cos(t * kPi / 2);
        case Ease::OutSine:
            return std::sin(t * kPi / 2);
        case Ease::InOutSine:
            return -0.5f * (std::cos(kPi * t) - 1);
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return -t * (t - 2);
        case Ease::InOutQuad:
            // The halves meet at t = 0.5, where both give 0.5.
            return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic:
        {
            const float u = t - 1;
            return u * u * u + 1;
        }
        case Ease::InOutCubic:
            return t < 0.5f ? 4 * t * t * t : (t - 1) * (2 * t - 2) * (2 * t - 2) + 1;
        case Ease::InBack:
            // Dips below zero first: t = 0.5 gives about -0.088.
            return t * t * ((kBack + 1) * t - kBack);
        case Ease::OutBack:
        {
            const float u = t - 1;
            return u * u * ((kBack + 1) * u + kBack) + 1;
        }
        case Ease::InOutBack:
        {
            const float s = kBack * 1.525f;
            float u = t * 2;
            if (u < 1)
            {
                return 0.5f * (u * u * ((s + 1) * u - s));
            }
            // Moves the second half to -1..0, so t = 1 gives u = 0 and a result of exactly 1.
            u -= 2;
            return 0.5f * (u * u * ((s + 1) * u + s) + 2);
        }
        case Ease::OutBounce:
        {
            constexpr float n = 7.5625f;
            constexpr float d = 2.75f;
            if (t < 1 / d)
            {
                return n * t * t;
            }
            if (t < 2 / d)
            {
                // Centres t on this arc's lowest point, 0.75. At either edge the offset is 0.5 /
                // 2.75, whose square times 7.5625 adds 0.25, so the arc joins its neighbours at 1.
                t -= 1.5f / d;
                return n * t * t + 0.75f;
            }
            if (t < 2.5f / d)
            {
                t -= 2.25f / d;
                return n * t * t + 0.9375f;
            }
            t -= 2.625f / d;
            return n * t * t + 0.984375f;
        }
    }
    // Reached only by a value outside the enum, which is then treated as linear.
    return t;
}

std::shared_ptr<Tween> Tween::SetEase(Ease ease)
{
    m_Ease = ease;
    return shared_from_this();
}

std::shared_ptr<Tween> Tween::SetEase(const Engine::AnimationCurve& curve)
{
    m_EaseCurve = curve;
    m_HasEaseCurve = true;
    return shared_from_this();
}

std::shared_ptr<Tween> Tween::SetAutoKill(bool autoKill)
{
    m_AutoKill = autoKill;
    return shared_from_this();
}

std::shared_ptr<Tween> Tween::SetDelay(float seconds)
{
    // Negative, infinite and NaN delays all become no delay.
    m_Delay = std::isfinite(seconds) && seconds > 0 ? seconds : 0;
    return shared_from_this();
}

std::shared_ptr<Tween> Tween::SetLoops(int loops, LoopType type)
{
    m_Loops = loops < 0 ? -1 : loops;
    m_LoopType = type;
    return shared_from_this();
}

std::shared_ptr<Tween> Tween::SetUpdate(bool unscaled)
{
    m_Unscaled = unscaled;
    return shared_from_this();
}

std::shared_ptr<Tween> Tween::SetSpeed(float timeScale)
{
    // A speed of 0 freezes the clock but leaves the tween active.
    m_Speed = std::isfinite(timeScale) && timeScale > 0 ? timeScale : 0;
    return shared_from_this();
}

std::shared_ptr<Tween> Tween::SetTarget(Engine::Object* target)
{
    m_Target = target;
    // Tells a tween that was given no target from one whose target has died, since the reference
    // is empty in both cases.
    m_HasTarget = target != nullptr;
    return shared_from_this();
}

std::shared_ptr<Tween> Tween::OnStart(std::function<void()> callback)
{
    m_OnStart = std::move(callback);
    return shared_from_this();
}

std::shared_ptr<Tween> Tween::OnUpdate(std::function<void()> callback)
{
    m_OnUpdate = std::move(callback);
    return shared_from_this();
}

std::shared_ptr<Tween> Tween::OnComplete(std::function<void()> callback)
{
    m_OnComplete = std::move(callback);
    return shared_from_this();
}

std::shared_ptr<Tween> Tween::OnKill(std::function<void()> callback)
{
    m_OnKill = std::move(callback);
    return shared_from_this();
}

float Tween::ScaledDelta(float delta, float unscaledDelta) const
{
    return (m_Unscaled ? unscaledDelta : delta) * m_Speed;
}

float Tween::EasedFraction(float time) const
{
    if (m_Duration <= 0)
    {
        // Avoids dividing by zero: a tween without length is already at its end.
        return 1;
    }
    float t = time / m_Duration;
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    return m_HasEaseCurve ? m_EaseCurve.Evaluate(t) : Evaluate(m_Ease, t);
}

void Tween::Run(const std::function<void()>& callback)
{
    if (callback)
    {
        // A copy: the callback may replace itself.
        std::function<void()> call = callback;
        call();
    }
}

bool Tween::Show(float position)
{
    const int loops = LoopCount();
    const bool yoyo = m_LoopType == LoopType::Yoyo;
    // With 3 loops of 2 seconds the end is at 6. Infinite loops skip this branch.
    if (loops != -1 && (m_Duration <= 0 || position >= m_Duration * static_cast<float>(loops)))
    {
        // The last loop has index loops - 1. A yoyo of 2 loops therefore ends back at 0, and one
        // of 3 loops ends at m_Duration.
        const bool backward = yoyo && (loops - 1) % 2 == 1;
        Apply(backward ? 0 : m_Duration, !backward);
        return true;
    }
    // Only an endless tween of zero length gets here. It shows its end state and goes on.
    if (m_Duration <= 0)
    {
        Apply(m_Duration, true);
        return false;
    }
    // For a yoyo of 2 seconds at position 2.5, loop is 1 and local is 0.5, so it plays backward
    // and shows 1.5.
    const float loop = std::floor(position / m_Duration);
    const float local = position - loop * m_Duration;
    const bool backward = yoyo && std::fmod(loop, 2.0f) == 1;
    Apply(backward ? m_Duration - local : local, !backward);
    return false;
}

bool Tween::Advance(float delta)
{
    if (!m_Active || m_InSequence)
    {
        return false;
    }
    if (HasDeadTarget())
    {
        // Quietly: nothing may call into what is gone.
        m_Active = false;
        Stopped();
        return false;
    }
    // The clock stands still while paused, even during the delay.
    if (!m_Playing)
    {
        return true;
    }
    m_Clock += delta;
    if (m_Clock < m_Delay)
    {
        return true;
    }
    if (!m_Started)
    {
        // Set before the calls so that Begin and onStart are not repeated on a later tick.
        m_Started = true;
        Begin();
        Run(m_OnStart);
    }
    // Time past the delay is kept: a clock of 1.1 with a delay of 1 starts at 0.1.
    m_Position = m_Clock - m_Delay;
    const bool end = Show(m_Position);
    Run(m_OnUpdate);
    // onUpdate may have killed the tween, and finishing it again would repeat onKill.
    if (end && m_Active)
    {
        if (m_AutoKill)
        {
            Finish(true);
        }
        else
        {
            // Kept for reuse: paused at its end.
            m_Completed = true;
            m_Playing = false;
            // The flags are set first, so a callback that calls Restart is not overruled
            // afterwards.
            Run(m_OnComplete);
        }
    }
    return m_Active;
}

void Tween::Rewind()
{
    // m_Started is left alone: the delay is waited out again, but Begin and onStart do not rerun.
    m_Clock = 0;
    m_Position = 0;
    m_Completed = false;
}

void Tween::SetDuration(float duration)
{
    if (std::isfinite(duration) && duration >= 0)
    {
        m_Duration = duration;
    }
}

void Tween::Restart()
{
    Goto(0, true);
}

void Tween::Goto(float position, bool andPlay)
{
    if (!m_Active || m_InSequence)
    {
        return;
    }
    if (!m_Started)
    {
        m_Started = true;
        Begin();
    }
    m_Position = std::isfinite(position) && position > 0 ? position : 0;
    // Puts the clock past the delay so the next Advance carries on from here: delay 1 and position
    // 0.5 give 1.5.
    m_Clock = m_Delay + m_Position;
    m_Completed = false;
    m_Playing = andPlay;
    Show(m_Position);
}

void Tween::Finish(bool runComplete)
{
    // Cleared before the callbacks run, so a Kill from inside one returns at once.
    m_Active = false;
    m_Completed = runComplete;
    Stopped();
    if (runComplete)
    {
        Run(m_OnComplete);
    }
    Run(m_OnKill);
}

void Tween::Kill(bool complete)
{
    if (!m_Active || m_InSequence)
    {
        return;
    }
    if (HasDeadTarget())
    {
        m_Active = false;
        Stopped();
        return;
    }
    if (complete)
    {
        if (!m_Started)
        {
            m_Started = true;
            Begin();
            Run(m_OnStart);
        }
        const int loops = LoopCount();
        if (loops == -1 && m_Duration > 0)
        {
            // Endless loops finish the current one: at 2.5 with a duration of 2 the position
            // becomes 4. For a yoyo that loop ran backward, and 4 / 2 is even, so 0 is shown.
            m_Position = (std::floor(m_Position / m_Duration) + 1) * m_Duration;
            Apply(m_LoopType == LoopType::Yoyo && std::fmod(m_Position / m_Duration, 2.0f) == 0 ? 0
                                                                                                : m_Duration,
                  true);
        }
        else
        {
            // The full length of all loops, which makes Show take its end branch.
            m_Position = m_Duration * static_cast<float>(loops);
            Show(m_Position);
        }
        Run(m_OnUpdate);
    }
    Finish(complete);
}

void Tween::Complete()
{
    Kill(true);
}

}  // namespace Platform
