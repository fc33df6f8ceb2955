// Color32: a colour of four bytes, the pixel format of textures (RGBA32).
#pragma once

#include <cstdint>

namespace Engine
{

struct Color32
{
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 0;

    bool operator==(const Color32&) const = default;
};

}  // namespace Engine
