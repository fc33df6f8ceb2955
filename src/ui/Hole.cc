// Hole: the inverted hit test.
#include "kestrel/ui/Hole.h"

#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/ui/RectTransform.h"
#include "kestrel/engine/ui/RectTransformUtility.h"

namespace KTOV_Lumen::Slot
{

// Reverses the usual rect test for UI raycasts: a point inside the rect is reported as not hit, so
// the tap goes on to what lies below.
bool Hole::IsRaycastLocationValid(::Engine::Vector2 sp, ::Engine::Camera* eventCamera)
{
    if (!isActiveAndEnabled())
    {
        return true;
    }
    return !::Engine::RectTransformUtility::RectangleContainsScreenPoint(
        dynamic_cast<::Engine::RectTransform*>(transform()), sp, eventCamera);
}

}  // namespace KTOV_Lumen::Slot
