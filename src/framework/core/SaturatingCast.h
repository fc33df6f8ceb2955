// SaturatingCast: a number converted to an integer type without undefined behaviour.
#pragma once

#include <cmath>
#include <limits>
#include <type_traits>
#include <utility>

namespace VEX::Kestrel::Core
{

// value as To, cut toward zero; NaN gives 0 and values past To's range stop at its ends.
template <class To, class From>
constexpr To SaturatingCast(From value)
{
    static_assert(std::is_integral_v<To> && std::is_arithmetic_v<From>);
    constexpr To kMax = std::numeric_limits<To>::max();
    constexpr To kMin = std::numeric_limits<To>::min();
    if constexpr (std::is_floating_point_v<From>)
    {
        if (std::isnan(value))
        {
            return 0;
        }
        // To's max + 1 and min are powers of two, so both convert to From exactly or round to them.
        if (value >= static_cast<From>(kMax))
        {
            return kMax;
        }
        if (value <= static_cast<From>(kMin))
        {
            return kMin;
        }
        return static_cast<To>(value);
    }
    else
    {
        if (std::cmp_greater(value, kMax))
        {
            return kMax;
        }
        if (std::cmp_less(value, kMin))
        {
            return kMin;
        }
        return static_cast<To>(value);
    }
}

}  // namespace VEX::Kestrel::Core
