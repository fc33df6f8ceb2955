// RectTransform: the layout rectangle of a UI object: anchors, pivot, size and offset.
#pragma once

#include "kestrel/engine/math/Rect.h"
#include "kestrel/engine/math/Vector2.h"
#include "kestrel/engine/math/Vector3.h"
#include "kestrel/engine/object/Transform.h"
#include "kestrel/engine/ui/UIEvent.h"

namespace Engine
{

// Stands for the engine's UI rect. Headless it keeps the layout values and works out its own
// size from its anchors and the parent's rect (a parent without a RectTransform counts as a
// rect of size 0, so the size is then sizeDelta); nothing is drawn. It is the object's
// transform: adding one to a game object replaces the plain transform, keeping its place in
// the hierarchy and its pose. The anchored position is layout only; it does not move the
// local position. A change of the own size (sizeDelta, anchors, or a root canvas following
// the screen) raises onDimensionsChanged. Main thread only.
class RectTransform final : public Transform
{
public:
    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<Transform>();
        d.Field("m_AnchorMin", &RectTransform::m_AnchorMin)
            .Field("m_AnchorMax", &RectTransform::m_AnchorMax)
            .Field("m_Pivot", &RectTransform::m_Pivot)
            .Field("m_AnchoredPosition", &RectTransform::m_AnchoredPosition)
            .Field("m_SizeDelta", &RectTransform::m_SizeDelta);
    }

    enum class Axis
    {
        Horizontal = 0,
        Vertical = 1,
    };

    RectTransform() = default;

    Vector2 anchorMin() const { return m_AnchorMin; }
    void SetAnchorMin(Vector2 value);
    Vector2 anchorMax() const { return m_AnchorMax; }
    void SetAnchorMax(Vector2 value);
    Vector2 pivot() const { return m_Pivot; }
    void SetPivot(Vector2 value) { m_Pivot = value; }
    Vector2 anchoredPosition() const { return m_AnchoredPosition; }
    void SetAnchoredPosition(Vector2 value) { m_AnchoredPosition = value; }
    Vector2 sizeDelta() const { return m_SizeDelta; }
    void SetSizeDelta(Vector2 value);

    // Lower-left and upper-right corners relative to the anchors.
    Vector2 offsetMin() const;
    void SetOffsetMin(Vector2 value);
    Vector2 offsetMax() const;
    void SetOffsetMax(Vector2 value);

    // The rect in its own space: origin at minus pivot times size.
    Rect rect() const;
    // The rect's corners in world space, in the order bottom-left, top-left, top-right,
    // bottom-right (the rect in the object's own space, through its transform).
    void GetWorldCorners(Vector3 (&corners)[4]) const;
    // Sets the size along one axis, anchors kept (sizeDelta absorbs the difference).
    void SetSizeWithCurrentAnchors(Axis axis, float size);

    // The parent when it is a RectTransform; null for a plain parent or at a root.
    RectTransform* parentRect() const;

    UIEvent<>& onDimensionsChanged() { return m_OnDimensionsChanged; }

private:
    void SetSizeDeltaQuiet(Vector2 value) { m_SizeDelta = value; }
    void NotifyIfResized(Vector2 oldSize);
    friend class Canvas;

    Vector2 m_AnchorMin{0.5f, 0.5f};
    Vector2 m_AnchorMax{0.5f, 0.5f};
    Vector2 m_Pivot{0.5f, 0.5f};
    Vector2 m_AnchoredPosition{};
    Vector2 m_SizeDelta{100, 100};
    UIEvent<> m_OnDimensionsChanged;
};

}  // namespace Engine
