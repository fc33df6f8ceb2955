// EventSystem: the ray cast over the live graphics and its front-to-back order.
#include "kestrel/engine/ui/EventSystem.h"

#include <algorithm>

#include "kestrel/engine/math/Plane.h"
#include "kestrel/engine/math/Ray.h"
#include "kestrel/engine/object/GlobalState.h"
#include "kestrel/engine/rendering/Camera.h"
#include "kestrel/engine/ui/Canvas.h"
#include "kestrel/engine/ui/EventHandlers.h"
#include "kestrel/engine/ui/Graphic.h"
#include "kestrel/engine/ui/RectTransform.h"
#include "kestrel/engine/ui/RectTransformUtility.h"

namespace Engine
{

namespace
{

Ref<EventSystem>& Current()
{
    static Ref<EventSystem> s_Current;
    return s_Current;
}

[[maybe_unused]] const bool s_Joined = GlobalState::Join([] { Current() = nullptr; });

// The order the canvas sorts at: that of the nearest canvas that sorts on its own.
int SortingOrderOf(const Graphic& graphic)
{
    // Walks up from the graphic and passes over a nested canvas that does not override sorting:
    // below one with order 5 inside a root canvas with order 2, the graphic sorts at 2.
    for (const Transform* t = graphic.transform(); t; t = t->parent())
    {
        for (Canvas* canvas : t->gameObject()->GetComponents<Canvas>())
        {
            if (canvas->isActiveAndEnabled() && (canvas->overrideSorting() || canvas->isRootCanvas()))
            {
                return canvas->sortingOrder();
            }
        }
    }
    return 0;
}

// Sibling indices from the root down: later in this order is drawn later, so in front.
std::vector<int> DrawPath(const Transform* transform)
{
    std::vector<int> path;
    for (const Transform* t = transform; t; t = t->parent())
    {
        path.push_back(t->GetSiblingIndex());
    }
    // Collected leaf first, then turned so that the comparison in RaycastAll is decided at the
    // highest ancestors that differ. The third child of a root with index 0 gives {0, 2}.
    std::reverse(path.begin(), path.end());
    return path;
}

// Makes no enabled check of its own, so a filter that should lapse when disabled must return true
// itself, as Mask does. One refusal is enough.
bool PassesFilters(const Graphic& graphic, Vector2 sp)
{
    for (const Transform* t = graphic.transform(); t; t = t->parent())
    {
        for (ICanvasRaycastFilter* filter : t->gameObject()->GetComponents<ICanvasRaycastFilter>())
        {
            if (!filter->IsRaycastLocationValid(sp, nullptr))
            {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

bool RectTransformUtility::RectangleContainsScreenPoint(const RectTransform* rect, Vector2 screenPoint,
                                                        Camera*)
{
    if (rect == nullptr)
    {
        return false;
    }
    Vector3 corners[4];
    rect->GetWorldCorners(corners);
    // Taking the extremes makes the test independent of the corner order. Bounds are inclusive:
    // with x from 10 to 110, both 10 and 110 hit. The camera is ignored, since the corners are
    // compared with screen pixels directly.
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Vector3& c : corners)
    {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    return screenPoint.x >= minX && screenPoint.x <= maxX && screenPoint.y >= minY && screenPoint.y <= maxY;
}

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(const RectTransform* rect, Vector2 screenPoint,
                                                              Camera* camera, Vector2& localPoint)
{
    if (rect == nullptr)
    {
        return false;
    }
    // Without a camera the ray starts one unit before the rect's z and runs along +z: an unrotated
    // rect at z 5 is met from z 4 at distance 1.
    const Ray ray = camera != nullptr
                        ? camera->ScreenPointToRay({screenPoint.x, screenPoint.y, 0})
                        : Ray({screenPoint.x, screenPoint.y, rect->position().z - 1}, {0, 0, 1});
    const Plane plane(rect->rotation() * Vector3::back(), rect->position());
    float enter = 0;
    if (!plane.Raycast(ray, enter))
    {
        // localPoint is left as the caller passed it, so it is meaningful only after a true
        // result.
        return false;
    }
    const Vector3 local = rect->InverseTransformPoint(ray.GetPoint(enter));
    localPoint = {local.x, local.y};
    return true;
}

EventSystem* EventSystem::current()
{
    return Current().Get();
}

void EventSystem::OnEnable()
{
    Current() = this;
}

void EventSystem::OnDisable()
{
    // After A and then B are enabled, disabling A must leave B current.
    if (Current().Get() == this)
    {
        Current() = nullptr;
    }
}

void EventSystem::RaycastAll(const PointerEventData& eventData,
                             std::vector<RaycastResult>& raycastResults) const
{
    raycastResults.clear();
    struct Hit
    {
        Graphic* graphic;
        int sortingOrder;
        std::vector<int> path;
    };
    std::vector<Hit> hits;
    for (Graphic* graphic : Object::FindObjectsOfType<Graphic>())
    {
        if (!graphic->isActiveAndEnabled() || !graphic->raycastTarget() || graphic->canvas() == nullptr)
        {
            continue;
        }
        // A plain Transform casts to null, which the containment test refuses, so such a graphic
        // is skipped.
        const auto* rect = dynamic_cast<const RectTransform*>(graphic->transform());
        if (!RectTransformUtility::RectangleContainsScreenPoint(rect, eventData.position) ||
            !PassesFilters(*graphic, eventData.position))
        {
            continue;
        }
        hits.push_back({graphic, SortingOrderOf(*graphic), DrawPath(graphic->transform())});
    }
    std::stable_sort(hits.begin(), hits.end(),
                     [](const Hit& a, const Hit& b)
                     {
                         if (a.sortingOrder != b.sortingOrder)
                         {
                             return a.sortingOrder > b.sortingOrder;
                         }
                         // Paths compare lexicographically: {0, 2} comes before {0, 1}, and a
                         // child {0, 1, 0} before its parent {0, 1}, because the longer path is
                         // the greater.
                         return a.path > b.path;
                     });
    // Numbers the sorted hits downward, so three hits get 3, 2, 1 and the front one has the
    // highest depth.
    int depth = static_cast<int>(hits.size());
    for (const Hit& hit : hits)
    {
        raycastResults.push_back({hit.graphic->gameObject(), eventData.position, hit.sortingOrder, depth--});
    }
}

}  // namespace Engine
