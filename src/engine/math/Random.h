// Random: the engine's seedable random numbers.
#pragma once

#include <cstdint>

namespace Engine
{

// Stands for the engine's random class: one process-wide generator, seeded with InitState
// (GlobalState::Reset puts it back to its start seed), so that tests are repeatable. Main thread
// only.
class Random
{
public:
    Random() = delete;

    static void InitState(int seed);
    // Uniform between min and max, both ends included; min when max <= min.
    static float Range(float min, float max);

    static void Reset();
};

}  // namespace Engine
