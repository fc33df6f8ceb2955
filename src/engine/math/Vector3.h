// Vector3: three floats (local positions and scales).
#pragma once

namespace Engine
{

struct Vector3
{
    float x = 0;
    float y = 0;
    float z = 0;

    bool operator==(const Vector3&) const = default;
};

}  // namespace Engine
