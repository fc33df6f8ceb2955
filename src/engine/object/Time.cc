// Time: the clock values the player writes once per frame.
#include "kestrel/engine/object/Time.h"

#include <cmath>
#include <string>

#include "kestrel/engine/object/EngineException.h"

namespace Engine
{

// Holds one clock state for the whole program, created on first use and handed out by reference,
// so the player's writes and the readers here meet in the same object. Inside a fixed step the
// scaled getters switch to the fixed clock, while the unscaled ones do not. Only the time scale
// and the fixed step length are set from here, after a range check.
Time::State& Time::Get()
{
    static State state;
    return state;
}

float Time::deltaTime()
{
    const State& s = Get();
    return s.inFixedStep ? s.fixedDeltaTime : s.deltaTime;
}

float Time::unscaledDeltaTime()
{
    return Get().unscaledDeltaTime;
}

float Time::time()
{
    const State& s = Get();
    return static_cast<float>(s.inFixedStep ? s.fixedTime : s.time);
}

float Time::unscaledTime()
{
    return static_cast<float>(Get().unscaledTime);
}
float Time::timeScale()
{
    return Get().timeScale;
}

void Time::SetTimeScale(float scale)
{
    // NaN would pass a plain `< 0` test, hence isfinite. Zero is accepted, unlike for the fixed
    // step length.
    if (!std::isfinite(scale) || scale < 0)
    {
        throw EngineException("Time scale must be a finite, non-negative number.");
    }
    Get().timeScale = scale;
}

float Time::fixedDeltaTime()
{
    return Get().fixedDeltaTime;
}

void Time::SetFixedDeltaTime(float seconds)
{
    if (!std::isfinite(seconds) || seconds <= 0)
    {
        throw EngineException("Fixed delta time must be a finite, positive number.");
    }
    Get().fixedDeltaTime = seconds;
}

int Time::frameCount()
{
    return Get().frameCount;
}

float Time::realtimeSinceStartup()
{
    const State& s = Get();
    // The flag is loaded with acquire before realStart is read, so a thread that sees it set by a
    // release store also sees the start time written ahead of it.
    if (s.realClock.load(std::memory_order_acquire))
    {
        return std::chrono::duration<float>(std::chrono::steady_clock::now() - s.realStart).count();
    }
    return static_cast<float>(s.unscaledTime);
}

double detail::PreciseTime()
{
    // Makes the same choice as time() but stays in double: near 100000 seconds, neighbouring
    // floats are already about 0.008 s apart.
    const Time::State& s = Time::Get();
    return s.inFixedStep ? s.fixedTime : s.time;
}

}  // namespace Engine
