// Random: a Mersenne Twister whose raw draws are scaled by hand, so results match across
// standard libraries.
#include "kestrel/engine/math/Random.h"

#include <limits>
#include <random>

#include "kestrel/engine/object/GlobalState.h"

namespace Engine
{

namespace
{

constexpr int kStartSeed = 1;

std::mt19937& Generator()
{
    static std::mt19937 generator(kStartSeed);
    return generator;
}

[[maybe_unused]] const bool s_Joined = GlobalState::Join(&Random::Reset);

}  // namespace

void Random::InitState(int seed)
{
    Generator().seed(static_cast<uint32_t>(seed));
}

float Random::Range(float min, float max)
{
    if (!(max > min))
    {
        return min;
    }
    const double unit =
        static_cast<double>(Generator()()) / static_cast<double>(std::numeric_limits<uint32_t>::max());
    const double value =
        static_cast<double>(min) + unit * (static_cast<double>(max) - static_cast<double>(min));
    // Rounding to float must not leave the range.
    const auto result = static_cast<float>(value);
    return result > max ? max : (result < min ? min : result);
}

void Random::Reset()
{
    InitState(kStartSeed);
}

}  // namespace Engine
