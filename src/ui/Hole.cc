// Hole: the inverted hit test.
#include "ui/Hole.h"

#include "engine/object/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"

namespace KTOV_Lumen::Slot
{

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
