// Rect: an axis-aligned rectangle by its lower-left corner and its size.
#pragma once

#include "kestrel/engine/math/Vector2.h"

namespace Engine
{

// Stands for the engine's rectangle value (screen safe areas, sprite areas, UI rects).
struct Rect
{
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;

    static Rect MinMaxRect(float xmin, float ymin, float xmax, float ymax)
    {
        return {xmin, ymin, xmax - xmin, ymax - ymin};
    }

    float xMin() const { return x; }
    float yMin() const { return y; }
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    Vector2 position() const { return {x, y}; }
    Vector2 size() const { return {width, height}; }
    Vector2 min() const { return {xMin(), yMin()}; }
    Vector2 max() const { return {xMax(), yMax()}; }
    Vector2 center() const { return {x + width / 2.0f, y + height / 2.0f}; }

    // The lower and left edges are inside, the upper and right ones outside.
    bool Contains(Vector2 point) const
    {
        return point.x >= xMin() && point.x < xMax() && point.y >= yMin() && point.y < yMax();
    }
    // True when the interiors overlap (rects that only touch do not).
    bool Overlaps(const Rect& other) const
    {
        return other.xMax() > xMin() && other.xMin() < xMax() && other.yMax() > yMin() &&
               other.yMin() < yMax();
    }

    bool operator==(const Rect&) const = default;
};

}  // namespace Engine
