// Rect: an axis-aligned rectangle by its lower-left corner and its size.
#pragma once

namespace Engine
{

// Stands for the engine's rectangle value (screen safe areas, sprite areas, UI rects).
struct Rect
{
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;

    float xMin() const { return x; }
    float yMin() const { return y; }
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    bool Contains(float px, float py) const
    {
        return px >= xMin() && px < xMax() && py >= yMin() && py < yMax();
    }

    bool operator==(const Rect&) const = default;
};

}  // namespace Engine
