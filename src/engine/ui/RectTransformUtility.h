// RectTransformUtility: screen-point tests against UI rects.
#pragma once

#include "kestrel/engine/math/Vector2.h"

namespace Engine
{

class Camera;
class RectTransform;

// Stands for the engine's rect helpers. Without a camera the canvas is a screen-space overlay: a
// rect's world corners are screen pixels. With one, the screen point is a ray of that camera.
class RectTransformUtility
{
public:
    RectTransformUtility() = delete;

    // Whether the point lies in the rect's world-space bounds (edges included); false for null.
    static bool RectangleContainsScreenPoint(const RectTransform* rect, Vector2 screenPoint,
                                             Camera* camera = nullptr);
    // Where the screen point meets the rect's plane, in the rect's own space (x and y); false,
    // leaving localPoint alone, for a null rect or a ray that does not meet the plane.
    static bool ScreenPointToLocalPointInRectangle(const RectTransform* rect, Vector2 screenPoint,
                                                   Camera* camera, Vector2& localPoint);
};

}  // namespace Engine
