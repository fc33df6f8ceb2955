// PaylineData: one payline of a diagram: a row index per reel column and a colour.
#pragma once

#include <cstdint>
#include <vector>

#include "kestrel/engine/math/Color.h"

namespace KTOV_Lumen::Slot
{

struct PaylineData
{
    std::vector<int32_t> Indices;
    ::Engine::Color Color{1, 0, 0, 1};
};

}  // namespace KTOV_Lumen::Slot
