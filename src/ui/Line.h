// Line: a payline given as five row indices and a hex colour text.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "kestrel/engine/math/Color.h"

namespace KTOV_Lumen::Slot
{

struct Line
{
    Line(int s0, int s1, int s2, int s3, int s4, std::string_view strColor);

    // "RRGGBB" (further characters ignored) as an opaque colour; a text that does not start with
    // six hex digits gives white and a warning.
    static ::Engine::Color HexToColor(std::string_view hex);

    std::array<int, 10> Slots{};  // the first five are the line's rows
    ::Engine::Color color;
};

}  // namespace KTOV_Lumen::Slot
