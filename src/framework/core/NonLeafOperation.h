// NonLeafOperation: how a computed red-dot counter combines the counters it depends on.
#pragma once

#include <cstdint>

namespace VEX::Kestrel::Core::RedDot
{

// Or: 1 when any dependency is non-zero, else 0. Sum: the dependencies' total (kept in 32 bits).
enum class NonLeafOperation : int32_t
{
    Or = 0,
    Sum = 1,
};

}  // namespace VEX::Kestrel::Core::RedDot
