// BezierSpline: point lookup by t, the curve and its derivative, and the automatic handles.
#include "kestrel/platform/BezierSpline.h"

#include <algorithm>
#include <cmath>

#include "kestrel/engine/math/Mathf.h"
#include "kestrel/engine/object/GameObject.h"

namespace Platform::Bezier
{

using Engine::Vector3;

// Evaluates a chain of cubic Bezier segments over an ordered list of points. Refresh rebuilds that
// list from the direct children and has to be called again after children are added, removed or
// reordered. GetPoint and GetTangent both go through SegmentAt, which turns t into one segment's
// four control positions and a local parameter u. AutoConstructSpline writes the handles those
// lookups read, so its result goes stale once points move relative to each other.
void BezierSpline::Refresh()
{
    m_Points.clear();
    Engine::Transform* own = transform();
    for (int i = 0; i < own->childCount(); ++i)
    {
        if (auto* p = own->GetChild(i)->gameObject()->GetComponent<BezierPoint>())
        {
            m_Points.emplace_back(p);
        }
    }
}

BezierPoint* BezierSpline::point(int index) const
{
    return index >= 0 && index < Count() ? m_Points[static_cast<size_t>(index)].Get() : nullptr;
}

bool BezierSpline::SegmentAt(float t, Segment& segment) const
{
    const int count = Count();
    if (count < 2)
    {
        return false;
    }
    // NaN is caught first, because converting it to int below would be undefined.
    t = std::isnan(t) ? 0 : Engine::Mathf::Clamp01(t);
    const float scaled = t * static_cast<float>(count - 1);
    // With 4 points, t = 0.5 scales to 1.5: segment 1, u = 0.5. At t = 1 the cap keeps the index
    // on segment 2 with u = 1, so index + 1 stays in range.
    const int index = std::min(static_cast<int>(scaled), count - 2);
    const BezierPoint* a = point(index);
    const BezierPoint* b = point(index + 1);
    if (a == nullptr || b == nullptr)
    {
        return false;
    }
    segment.p0 = a->position();
    segment.p1 = a->followingControlPointPosition();
    segment.p2 = b->precedingControlPointPosition();
    segment.p3 = b->position();
    segment.u = scaled - static_cast<float>(index);
    return true;
}

Vector3 BezierSpline::GetPoint(float t) const
{
    Segment s;
    if (!SegmentAt(t, s))
    {
        // SegmentAt also fails when a point of the segment is destroyed; a longer spline then
        // falls back to its own position.
        const BezierPoint* only = Count() == 1 ? point(0) : nullptr;
        return only != nullptr ? only->position() : transform()->position();
    }
    const float u = s.u;
    const float v = 1 - u;
    return s.p0 * (v * v * v) + s.p1 * (3 * v * v * u) + s.p2 * (3 * v * u * u) + s.p3 * (u * u * u);
}

Vector3 BezierSpline::GetTangent(float t) const
{
    Segment s;
    if (!SegmentAt(t, s))
    {
        return Vector3::zero();
    }
    const float u = s.u;
    const float v = 1 - u;
    // At u = 0 only the first term remains, so the tangent there is 3 * (p1 - p0).
    return (s.p1 - s.p0) * (3 * v * v) + (s.p2 - s.p1) * (6 * v * u) + (s.p3 - s.p2) * (3 * u * u);
}

void BezierSpline::AutoConstructSpline()
{
    const int count = Count();
    for (int i = 0; i < count; ++i)
    {
        BezierPoint* p = point(i);
        if (p == nullptr)
        {
            continue;
        }
        const BezierPoint* prev = point(i - 1);
        const BezierPoint* next = point(i + 1);
        const Vector3 here = p->position();
        const Vector3 before = prev != nullptr ? prev->position() : here;
        const Vector3 after = next != nullptr ? next->position() : here;
        // The end points take the direction to their only neighbour at twice the weight, so
        // their one handle is as long as an inner point's.
        const float weight = (prev != nullptr && next != nullptr) ? 1.0f / 6 : 1.0f / 3;
        // For points at x = 0, 6 and 12, the middle one gets (12 - 0) / 6 = 2 and the first gets
        // (6 - 0) / 3 = 2.
        const Vector3 direction = (after - before) * weight;
        p->SetPrecedingControlPointPosition(here - direction);
        p->SetFollowingControlPointPosition(here + direction);
    }
}

}  // namespace Platform::Bezier
