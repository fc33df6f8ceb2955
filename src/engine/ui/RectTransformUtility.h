// RectTransformUtility: screen-point tests against UI rects.
#pragma once

#include "kestrel/engine/math/Vector2.h"

namespace Engine
{

class Camera;
class RectTransform;

// Stands for the engine's rect helpers, for screen-space overlay canvases only: a rect's world
// corners are screen pixels, and the camera is not used.
class RectTransformUtility
{
public:
    RectTransformUtility() = delete;

    // Whether the point lies in the rect's world-space bounds (edges included); false for null.
    static bool RectangleContainsScreenPoint(const RectTransform* rect, Vector2 screenPoint,
                                             Camera* camera = nullptr);
};

}  // namespace Engine
