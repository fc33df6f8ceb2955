// RedDotNodeType: the two kinds of red-dot counters, set by the game or computed.
#pragma once

#include <cstdint>

namespace VEX::Kestrel::Core::RedDot
{

// A leaf is set by the game; a non-leaf is computed from the counters it depends on.
enum class RedDotNodeType : int32_t
{
    Leaf = 0,
    NonLeaf = 1,
};

}  // namespace VEX::Kestrel::Core::RedDot
