// RectTransform: the size follows from the anchors' spread over the parent's rect plus sizeDelta.
#include "kestrel/engine/ui/RectTransform.h"

#include "kestrel/engine/math/Matrix4x4.h"

namespace Engine
{

void RectTransform::SetAnchorMin(Vector2 value)
{
    // The size is read before the field changes, because rect() works it out afresh from the
    // current fields and the old value would be lost.
    const Vector2 old{rect().width, rect().height};
    m_AnchorMin = value;
    NotifyIfResized(old);
}

void RectTransform::SetAnchorMax(Vector2 value)
{
    const Vector2 old{rect().width, rect().height};
    m_AnchorMax = value;
    NotifyIfResized(old);
}

void RectTransform::SetSizeDelta(Vector2 value)
{
    const Vector2 old{rect().width, rect().height};
    m_SizeDelta = value;
    NotifyIfResized(old);
}

Vector2 RectTransform::offsetMin() const
{
    return {m_AnchoredPosition.x - m_SizeDelta.x * m_Pivot.x,
            m_AnchoredPosition.y - m_SizeDelta.y * m_Pivot.y};
}

Vector2 RectTransform::offsetMax() const
{
    return {m_AnchoredPosition.x + m_SizeDelta.x * (1 - m_Pivot.x),
            m_AnchoredPosition.y + m_SizeDelta.y * (1 - m_Pivot.y)};
}

// Moves the lower-left corner and leaves offsetMax where it is: the position takes the share of
// the change that the size change would otherwise shift through the pivot. With pivot 0.5,
// position 0 and sizeDelta 100 the offsets are -50 and 50; setting -30 gives change 20, position
// 10, sizeDelta 80, so offsets -30 and 50.
void RectTransform::SetOffsetMin(Vector2 value)
{
    // Taken before the position is touched, since offsetMin() reads it.
    const Vector2 change{value.x - offsetMin().x, value.y - offsetMin().y};
    m_AnchoredPosition.x += change.x * (1 - m_Pivot.x);
    m_AnchoredPosition.y += change.y * (1 - m_Pivot.y);
    SetSizeDelta({m_SizeDelta.x - change.x, m_SizeDelta.y - change.y});
}

void RectTransform::SetOffsetMax(Vector2 value)
{
    const Vector2 change{value.x - offsetMax().x, value.y - offsetMax().y};
    m_AnchoredPosition.x += change.x * m_Pivot.x;
    m_AnchoredPosition.y += change.y * m_Pivot.y;
    // The size goes last, so listeners called from SetSizeDelta already see the final position.
    SetSizeDelta({m_SizeDelta.x + change.x, m_SizeDelta.y + change.y});
}

RectTransform* RectTransform::parentRect() const
{
    return dynamic_cast<RectTransform*>(parent());
}

void RectTransform::GetWorldCorners(Vector3 (&corners)[4]) const
{
    const Rect r = rect();
    const Matrix4x4 toWorld = localToWorldMatrix();
    // Each corner is transformed by itself, so a rotated rect yields rotated corners, not an
    // axis-aligned box.
    corners[0] = toWorld.MultiplyPoint3x4({r.x, r.y, 0});
    corners[1] = toWorld.MultiplyPoint3x4({r.x, r.y + r.height, 0});
    corners[2] = toWorld.MultiplyPoint3x4({r.x + r.width, r.y + r.height, 0});
    corners[3] = toWorld.MultiplyPoint3x4({r.x + r.width, r.y, 0});
}

Rect RectTransform::rect() const
{
    float parentWidth = 0;
    float parentHeight = 0;
    if (const RectTransform* parent = parentRect())
    {
        // Recurses up the chain until a parent is not a RectTransform; nothing is cached, so each
        // call costs one step per rect level.
        const Rect outer = parent->rect();
        parentWidth = outer.width;
        parentHeight = outer.height;
    }
    // Anchors 0 and 1 in a parent 400 wide with sizeDelta -20 give 380; equal anchors cancel the
    // parent's part and leave sizeDelta.
    const float width = (m_AnchorMax.x - m_AnchorMin.x) * parentWidth + m_SizeDelta.x;
    const float height = (m_AnchorMax.y - m_AnchorMin.y) * parentHeight + m_SizeDelta.y;
    return Rect{-m_Pivot.x * width, -m_Pivot.y * height, width, height};
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size)
{
    const Rect current = rect();
    Vector2 delta = m_SizeDelta;
    if (axis == Axis::Horizontal)
    {
        // In that 380-wide case, asking for 300 moves sizeDelta from -20 to -100, and 400 - 100 is
        // 300.
        delta.x += size - current.width;
    }
    else
    {
        delta.y += size - current.height;
    }
    SetSizeDelta(delta);
}

void RectTransform::NotifyIfResized(Vector2 oldSize)
{
    const Rect now = rect();
    // Exact comparison: setting a value that leaves the size unchanged raises nothing.
    if (now.width != oldSize.x || now.height != oldSize.y)
    {
        m_OnDimensionsChanged.Invoke();
    }
}

}  // namespace Engine
