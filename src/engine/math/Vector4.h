// Vector4: four floats (edge sets such as left, right, bottom, top).
#pragma once

namespace Engine
{

struct Vector4
{
    float x = 0;
    float y = 0;
    float z = 0;
    float w = 0;

    bool operator==(const Vector4&) const = default;
};

}  // namespace Engine
