// BezierSpline: the Bezier-spline walker package's spline: cubic segments through its points.
#pragma once

#include <vector>

#include "kestrel/engine/math/Vector3.h"
#include "kestrel/engine/object/Component.h"
#include "kestrel/engine/object/Ref.h"
#include "kestrel/platform/BezierPoint.h"

namespace Platform::Bezier
{

// Stands for the package's spline (open splines only). Its points are a scene setting, or the
// BezierPoint components of its object's direct children in sibling order, gathered by Refresh.
// Segment i runs from point i through its following handle and point i + 1's preceding handle
// to point i + 1; t from 0 to 1 spreads evenly over the segments. Main thread only.
class BezierSpline final : public Engine::Component
{
public:
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<Engine::Component>();
        d.Field("m_Points", &BezierSpline::m_Points)
            .Property("Count", &BezierSpline::Count)
            .Method("GetPoint", &BezierSpline::GetPoint)
            .Method("Refresh", &BezierSpline::Refresh)
            .Method("AutoConstructSpline", &BezierSpline::AutoConstructSpline);
    }

    BezierSpline() = default;

    // Gathers the points again from the children.
    void Refresh();
    int Count() const { return static_cast<int>(m_Points.size()); }
    // Null for an index out of range or a destroyed point.
    BezierPoint* point(int index) const;

    // The curve at t, clamped to 0..1 (NaN counts as 0); the spline's own position without
    // points, the only point's with one.
    Engine::Vector3 GetPoint(float t) const;
    // The curve's derivative at t (same clamping); zero with fewer than two points.
    Engine::Vector3 GetTangent(float t) const;
    // Sets every handle so the curve passes smoothly through the points: each handle a sixth of
    // the way between the neighbours (the ends toward their only neighbour).
    void AutoConstructSpline();

private:
    struct Segment
    {
        Engine::Vector3 p0, p1, p2, p3;
        float u = 0;
    };
    bool SegmentAt(float t, Segment& segment) const;

    std::vector<Engine::Ref<BezierPoint>> m_Points;
};

}  // namespace Platform::Bezier
