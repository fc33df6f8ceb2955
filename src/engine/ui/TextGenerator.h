// TextGenerator: how wide a text lays out, for layout queries.
#pragma once

#include <string_view>

namespace Engine
{

// Stands for the engine's layout text generator. Headless there are no glyphs, so a fixed-pitch
// metric stands in: every code point advances half the font size, times the scale factor; a text
// of several lines is as wide as its widest line ("\n" breaks). Main thread only.
class TextGenerator
{
public:
    TextGenerator() = delete;

    static float GetPreferredWidth(std::string_view text, int fontSize, float scaleFactor);
};

}  // namespace Engine
