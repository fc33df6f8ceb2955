// Tween: stand-in for the tweening package: one animated value (a tweener) or a timeline of
// tweens (a sequence), with eases, delays, loops, callbacks and kill, ticked by the player loop.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kestrel/engine/math/AnimationCurve.h"
#include "kestrel/engine/object/Object.h"
#include "kestrel/engine/object/Ref.h"

namespace Platform
{

// The ease curves the game uses. OutQuad is the package's default.
enum class Ease
{
    Linear = 1,
    InSine = 2,
    OutSine = 3,
    InOutSine = 4,
    InQuad = 5,
    OutQuad = 6,
    InOutQuad = 7,
    InCubic = 8,
    OutCubic = 9,
    InOutCubic = 10,
    InBack = 26,
    OutBack = 27,
    InOutBack = 28,
    OutBounce = 30,
};

enum class LoopType
{
    Restart = 0,
    Yoyo = 1,
};

// The eased fraction of t (0 to 1); OutBack and InOutBack overshoot.
float Evaluate(Ease ease, float t);

class Sequence;

// A tween's clock: after its delay it plays its duration once per loop (loops -1: forever);
// Yoyo plays every second loop backwards. Callbacks run inside the tick that reaches them:
// onStart once the delay has passed, onUpdate after each change, onComplete at the end,
// onKill when it stops for any reason but a destroyed target. A tween whose target has been
// destroyed stops at its next tick without any callback. Held by TweenManager while active;
// callers keep the shared handle the shortcuts return. Main thread only.
class Tween : public std::enable_shared_from_this<Tween>
{
public:
    // Script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.Method("SetEase", static_cast<std::shared_ptr<Tween> (Tween::*)(Ease)>(&Tween::SetEase))
            .Method("SetDelay", &Tween::SetDelay)
            .Method(
                "SetLoops", +[](Tween& t, int loops) { return t.SetLoops(loops); })
            .Method("SetLoops", &Tween::SetLoops)
            .Method("SetUpdate", &Tween::SetUpdate)
            .Method("SetSpeed", &Tween::SetSpeed)
            .Method("SetTarget", &Tween::SetTarget)
            .Method("OnStart", &Tween::OnStart)
            .Method("OnUpdate", &Tween::OnUpdate)
            .Method("OnComplete", &Tween::OnComplete)
            .Method("OnKill", &Tween::OnKill)
            .Method(
                "Kill", +[](Tween& t) { t.Kill(); })
            .Method("Kill", &Tween::Kill)
            .Method("Complete", &Tween::Complete)
            .Method("Pause", &Tween::Pause)
            .Method("Play", &Tween::Play)
            .Method("IsActive", &Tween::IsActive)
            .Method("IsPlaying", &Tween::IsPlaying)
            .Method("IsComplete", &Tween::IsComplete)
            .Method("Duration", &Tween::Duration)
            .Method("Elapsed", &Tween::Elapsed);
    }

    virtual ~Tween() = default;
    Tween(const Tween&) = delete;
    Tween& operator=(const Tween&) = delete;

    std::shared_ptr<Tween> SetEase(Ease ease);
    // Eases by an authored curve: the fraction done is the curve's value at the fraction of time.
    std::shared_ptr<Tween> SetEase(const Engine::AnimationCurve& curve);
    // False: reaching the end pauses the tween there, still active, so it can be changed and
    // played again; it ends (onKill) only when killed.
    std::shared_ptr<Tween> SetAutoKill(bool autoKill);
    std::shared_ptr<Tween> SetDelay(float seconds);
    std::shared_ptr<Tween> SetLoops(int loops, LoopType type = LoopType::Restart);
    // True: advance by unscaled time (the engine's time scale does not apply).
    std::shared_ptr<Tween> SetUpdate(bool unscaled);
    // The tween's own speed factor.
    std::shared_ptr<Tween> SetSpeed(float timeScale);
    std::shared_ptr<Tween> SetTarget(Engine::Object* target);
    std::shared_ptr<Tween> OnStart(std::function<void()> callback);
    std::shared_ptr<Tween> OnUpdate(std::function<void()> callback);
    std::shared_ptr<Tween> OnComplete(std::function<void()> callback);
    std::shared_ptr<Tween> OnKill(std::function<void()> callback);

    // Stops the tween; with complete, first jumps to its end and runs onComplete. A tween
    // inside a sequence is killed with its sequence only.
    void Kill(bool complete = false);
    // Jumps to the end (of the last loop; infinite loops end their current one) and completes.
    void Complete();
    void Pause() { m_Playing = false; }
    // A completed tween stays where it is until it is rewound (Restart, Goto, changed values).
    void Play()
    {
        if (!m_Completed)
        {
            m_Playing = true;
        }
    }
    // Back to the start of the first loop, playing.
    void Restart();
    // Shows the position (seconds past the delay, all loops counted) and plays on from there
    // when andPlay, else stays paused there; callbacks do not run.
    void Goto(float position, bool andPlay);

    bool IsActive() const { return m_Active; }
    bool IsPlaying() const { return m_Active && m_Playing; }
    bool IsComplete() const { return m_Completed; }
    float Duration() const { return m_Duration; }
    // Seconds played past the delay, all loops counted.
    float Elapsed() const { return m_Position; }
    Engine::Object* Target() const { return m_Target.Get(); }
    bool HasDeadTarget() const { return m_HasTarget && !m_Target; }
    // Played by a sequence, not on its own.
    bool InSequence() const { return m_InSequence; }

    // Advances by the delta already scaled for this tween's update kind; false once it ended.
    bool Advance(float delta);
    float ScaledDelta(float delta, float unscaledDelta) const;

protected:
    explicit Tween(float duration) : m_Duration(duration) {}

    // Shows the state at `time` seconds into one loop (0 to Duration), eased or not.
    virtual void Apply(float time, bool forward) = 0;
    // Called once when play first reaches the tween (after its delay).
    virtual void Begin() {}
    virtual void Stopped() {}
    float EasedFraction(float time) const;
    // To the start, playing state kept, for values changed in place; nothing is shown.
    void Rewind();
    void SetDuration(float duration);

    float m_Duration;
    Ease m_Ease = Ease::OutQuad;

private:
    friend class Sequence;
    void Finish(bool runComplete);
    void Run(const std::function<void()>& callback);
    // Shows the position (seconds past the delay) and returns whether it is the end.
    bool Show(float position);
    int LoopCount() const { return m_Loops < 0 ? -1 : (m_Loops == 0 ? 1 : m_Loops); }

    float m_Delay = 0;
    Engine::AnimationCurve m_EaseCurve;
    bool m_HasEaseCurve = false;
    bool m_AutoKill = true;
    int m_Loops = 1;
    LoopType m_LoopType = LoopType::Restart;
    bool m_Unscaled = false;
    float m_Speed = 1;
    Engine::Ref<Engine::Object> m_Target;
    bool m_HasTarget = false;
    std::function<void()> m_OnStart;
    std::function<void()> m_OnUpdate;
    std::function<void()> m_OnComplete;
    std::function<void()> m_OnKill;

    float m_Clock = 0;     // seconds since the tween was made, delay included
    float m_Position = 0;  // seconds past the delay
    bool m_Started = false;
    bool m_Active = true;
    bool m_Playing = true;
    bool m_Completed = false;
    bool m_InSequence = false;
};

}  // namespace Platform
