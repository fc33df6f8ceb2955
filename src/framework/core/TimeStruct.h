// TimeStruct: one frame's times, handed by value to every module's Update.
#pragma once

namespace VEX::Kestrel::Core
{

// The frame clock as a module sees it: scaled and unscaled frame delta and clock, in seconds.
// Built only from all four readings, so a module never receives a half-filled record.
struct TimeStruct
{
    TimeStruct(float deltaTime, float unscaledDeltaTime, float time, float unscaledTime)
        : DeltaTime(deltaTime), UnscaledDeltaTime(unscaledDeltaTime), Time(time), UnscaledTime(unscaledTime)
    {
    }

    float DeltaTime;          // seconds since the previous frame, scaled by the time scale
    float UnscaledDeltaTime;  // seconds since the previous frame, not scaled
    float Time;               // scaled clock at this frame, seconds since the application started
    float UnscaledTime;       // unscaled clock at this frame, in seconds
};

}  // namespace VEX::Kestrel::Core
