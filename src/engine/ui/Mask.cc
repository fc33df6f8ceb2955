// Mask: its hit test and the stencil depth count.
#include "kestrel/engine/ui/Mask.h"

#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/ui/Canvas.h"
#include "kestrel/engine/ui/Graphic.h"
#include "kestrel/engine/ui/RectTransform.h"
#include "kestrel/engine/ui/RectTransformUtility.h"

namespace Engine
{

Graphic* Mask::graphic() const
{
    return GetComponent<Graphic>();
}

bool Mask::MaskEnabled() const
{
    // A mask without a graphic adds no stencil level, though its hit test still applies.
    return isActiveAndEnabled() && graphic() != nullptr;
}

bool Mask::IsRaycastLocationValid(Vector2 sp, Camera* eventCamera)
{
    // A disabled mask must accept the point, since the ray cast asks it regardless.
    if (!isActiveAndEnabled())
    {
        return true;
    }
    return RectTransformUtility::RectangleContainsScreenPoint(dynamic_cast<RectTransform*>(transform()), sp,
                                                              eventCamera);
}

Transform* MaskUtilities::FindRootSortOverrideCanvas(Transform* start)
{
    Transform* found = nullptr;
    for (Transform* t = start; t; t = t->parent())
    {
        for (Canvas* canvas : t->gameObject()->GetComponents<Canvas>())
        {
            if (canvas->isActiveAndEnabled())
            {
                // Overwritten on the way up, so without an overriding canvas the topmost active
                // one wins; an overriding one ends the walk at once.
                found = t;
                if (canvas->overrideSorting())
                {
                    return found;
                }
                break;
            }
        }
    }
    return found;
}

int MaskUtilities::GetStencilDepth(Transform* transform, Transform* stopAfter)
{
    int depth = 0;
    if (transform == nullptr || transform == stopAfter)
    {
        return depth;
    }
    // Starts at the parent, so a mask on the object itself is not counted.
    for (Transform* t = transform->parent(); t; t = t->parent())
    {
        for (Mask* mask : t->gameObject()->GetComponents<Mask>())
        {
            if (mask->MaskEnabled())
            {
                ++depth;
                // Several masks on one object count as one level.
                break;
            }
        }
        // Tested after counting, so a mask on stopAfter is included: with masks on the parent and
        // on stopAfter above it, the depth is 2.
        if (t == stopAfter)
        {
            break;
        }
    }
    return depth;
}

}  // namespace Engine
