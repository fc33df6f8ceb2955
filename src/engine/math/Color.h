// Color: a colour of four floats, red, green, blue and alpha, each 0 to 1.
#pragma once

namespace Engine
{

// Stands for the engine's colour value; white by default, as UI graphics start.
struct Color
{
    float r = 1;
    float g = 1;
    float b = 1;
    float a = 1;

    bool operator==(const Color&) const = default;
};

}  // namespace Engine
