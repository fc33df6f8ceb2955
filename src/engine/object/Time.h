// Time: the frame clock the player advances, read by game code during a frame.
#pragma once

#include <atomic>
#include <chrono>

namespace Engine
{

class Player;

namespace detail
{
// The scaled clock at full precision, for waits that compare against it.
double PreciseTime();
}  // namespace detail

// Static frame clock. Values change only between frames (inside FixedUpdate, deltaTime reads
// the fixed delta), so every reader in one phase sees the same numbers. Main thread only,
// except realtimeSinceStartup.
class Time
{
public:
    Time() = delete;

    // Seconds since the previous frame, scaled by timeScale.
    static float deltaTime();
    static float unscaledDeltaTime();
    // Scaled and unscaled clocks at this frame, in seconds since the player started.
    static float time();
    static float unscaledTime();
    static float timeScale();
    // Scale of the game clock; negative or non-finite values are refused.
    static void SetTimeScale(float scale);
    static float fixedDeltaTime();
    // Length of a fixed step; must be positive and finite.
    static void SetFixedDeltaTime(float seconds);
    // Frames started since the player started; 1 during the first frame.
    static int frameCount();
    // Seconds of the real clock since the player started (the frame clock under Player::Tick).
    static float realtimeSinceStartup();

private:
    friend class Player;

    struct State
    {
        double time = 0;
        double unscaledTime = 0;
        double fixedTime = 0;
        float deltaTime = 0;
        float unscaledDeltaTime = 0;
        float timeScale = 1;
        float fixedDeltaTime = 0.02f;
        int frameCount = 0;
        bool inFixedStep = false;
        // Set by Player::Run: realtimeSinceStartup then reads the steady clock from realStart.
        std::chrono::steady_clock::time_point realStart;
        std::atomic<bool> realClock{false};
    };
    static State& Get();
    friend double detail::PreciseTime();
};

}  // namespace Engine
