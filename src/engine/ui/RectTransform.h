// RectTransform: the layout rectangle of a UI object: anchors, pivot, size and offset.
#pragma once

#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/object/Component.h"
#include "engine/ui/UIEvent.h"

namespace Engine
{

// Stands for the engine's UI rect. Headless it keeps the layout values and works out its own
// size from its anchors and the parent's rect (a parent without a RectTransform counts as a
// rect of size 0, so the size is then sizeDelta); nothing is drawn. Added beside the object's
// transform. A change of the own size (sizeDelta, anchors, or a root canvas following the
// screen) raises onDimensionsChanged. Main thread only.
class RectTransform final : public Component
{
public:
    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<Component>();
        d.Field("m_AnchorMin", &RectTransform::m_AnchorMin)
            .Field("m_AnchorMax", &RectTransform::m_AnchorMax)
            .Field("m_Pivot", &RectTransform::m_Pivot)
            .Field("m_AnchoredPosition", &RectTransform::m_AnchoredPosition)
            .Field("m_SizeDelta", &RectTransform::m_SizeDelta)
            .Field("m_LocalScale", &RectTransform::m_LocalScale)
            .Field("m_LocalEulerAngles", &RectTransform::m_LocalEulerAngles);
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
    Vector3 localScale() const { return m_LocalScale; }
    void SetLocalScale(Vector3 value) { m_LocalScale = value; }
    // The local rotation as angles in degrees about x, y and z; headless nothing turns, the
    // angles are kept. Rotate adds to them, each kept within [0, 360).
    Vector3 localEulerAngles() const { return m_LocalEulerAngles; }
    void SetLocalEulerAngles(Vector3 value) { m_LocalEulerAngles = value; }
    void Rotate(Vector3 eulerAngles);

    // Lower-left and upper-right corners relative to the anchors.
    Vector2 offsetMin() const;
    void SetOffsetMin(Vector2 value);
    Vector2 offsetMax() const;
    void SetOffsetMax(Vector2 value);

    // The rect in its own space: origin at minus pivot times size.
    Rect rect() const;
    // Sets the size along one axis, anchors kept (sizeDelta absorbs the difference).
    void SetSizeWithCurrentAnchors(Axis axis, float size);

    // The RectTransform of the parent object, null when it has none (or at a root).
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
    Vector3 m_LocalScale{1, 1, 1};
    Vector3 m_LocalEulerAngles{};
    UIEvent<> m_OnDimensionsChanged;
};

}  // namespace Engine
