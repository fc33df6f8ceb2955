// Vector2: a pair of floats (screen positions and offsets).
#pragma once

namespace Engine
{

struct Vector2
{
    float x = 0;
    float y = 0;

    bool operator==(const Vector2&) const = default;
};

}  // namespace Engine
