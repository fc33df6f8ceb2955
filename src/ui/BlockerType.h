// BlockerType: the kinds of input-blocking pools.
#pragma once

#include <string>

namespace KTOV_Lumen::Slot
{

enum class BlockerType : int
{
    FullScreen = 0,
};

// "FullScreen"; a value outside the enumeration as its number.
inline std::string BlockerTypeName(BlockerType type)
{
    return type == BlockerType::FullScreen ? "FullScreen" : std::to_string(static_cast<int>(type));
}

}  // namespace KTOV_Lumen::Slot
