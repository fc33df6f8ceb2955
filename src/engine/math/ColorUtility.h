// ColorUtility: the engine's HTML colour parser.
#pragma once

#include <string_view>

#include "kestrel/engine/math/Color.h"

namespace Engine
{

class ColorUtility
{
public:
    ColorUtility() = delete;

    // "#RGB", "#RGBA", "#RRGGBB", "#RRGGBBAA" (hex digits, either case) or one of the engine's
    // colour names (red, cyan, blue, darkblue, lightblue, purple, yellow, lime, fuchsia, white,
    // silver, grey, gray, black, orange, brown, maroon, green, olive, navy, teal, aqua, magenta).
    // False for anything else; color is then left as it was.
    static bool TryParseHtmlString(std::string_view text, Color& color);
};

}  // namespace Engine
