// PointerEventData: what the UI event system hands to pointer handlers, and the ray-cast record
// of one UI object under a screen point.
#pragma once

#include "kestrel/engine/math/Vector2.h"
#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/object/Ref.h"

namespace Engine
{

// Stands for the engine's base event data: the root of what event handlers receive.
class BaseEventData
{
public:
    template <class D>
    static void Describe(D& d)
    {
        d.Property("used", &BaseEventData::used);
    }

    virtual ~BaseEventData() = default;

    bool used() const { return m_Used; }
    void Use() { m_Used = true; }

private:
    bool m_Used = false;
};

// Stands for the engine's ray-cast result: one UI object under a screen point, with the sort
// keys the event system orders results by (front first).
struct RaycastResult
{
    template <class D>
    static void Describe(D& d)
    {
        d.Property(
             "gameObject", +[](const RaycastResult& r) { return r.gameObject.Get(); })
            .Field("screenPosition", &RaycastResult::screenPosition)
            .Field("sortingOrder", &RaycastResult::sortingOrder)
            .Field("depth", &RaycastResult::depth);
    }

    Ref<GameObject> gameObject;
    Vector2 screenPosition;
    int sortingOrder = 0;
    // Draw order among the graphics of the same sorting order: larger is in front.
    int depth = 0;
};

// Stands for the engine's pointer event data: the pointer's id, screen position and movement
// since the last pointer event (drags), and the UI object it was cast onto (the handler's own
// object, for an event the system delivered).
class PointerEventData : public BaseEventData
{
public:
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<BaseEventData>();
        d.Field("pointerId", &PointerEventData::pointerId)
            .Field("position", &PointerEventData::position)
            .Field("delta", &PointerEventData::delta)
            .Field("pointerCurrentRaycast", &PointerEventData::pointerCurrentRaycast);
    }

    int pointerId = 0;
    Vector2 position;
    Vector2 delta;
    RaycastResult pointerCurrentRaycast;
};

}  // namespace Engine
