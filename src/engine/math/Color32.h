// Color32: a colour of four bytes, the pixel format of textures (RGBA32).
#pragma once

#include <cmath>
#include <cstdint>

#include "kestrel/engine/math/Color.h"

namespace Engine
{

struct Color32
{
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 0;

    bool operator==(const Color32&) const = default;

    // The engine's conversion: each channel clamped to 0..1, times 255, rounded.
    static Color32 FromColor(const Color& c)
    {
        return {Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a)};
    }
    Color ToColor() const
    {
        return {static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f,
                static_cast<float>(b) / 255.0f, static_cast<float>(a) / 255.0f};
    }
    // Byte interpolation as the engine does it: t clamped to 0..1, each channel truncated.
    static Color32 Lerp(Color32 from, Color32 to, float t)
    {
        t = t < 0 ? 0 : (t > 1 ? 1 : t);
        auto mix = [t](uint8_t x, uint8_t y)
        { return static_cast<uint8_t>(static_cast<float>(x) + static_cast<float>(y - x) * t); };
        return {mix(from.r, to.r), mix(from.g, to.g), mix(from.b, to.b), mix(from.a, to.a)};
    }

private:
    static uint8_t Channel(float value)
    {
        // NaN counts as 0.
        const float clamped = value > 0 ? (value < 1 ? value : 1) : 0;
        return static_cast<uint8_t>(std::lround(clamped * 255.0f));
    }
};

}  // namespace Engine
