// DrawLine: the cubic curve in double precision and the renderer's points.
#include "kestrel/ui/DrawLine.h"

#include <algorithm>

#include "kestrel/engine/object/GameObject.h"

// Samples a cubic Bezier curve and hands the points to a line renderer. Awake finds the renderer
// if none was set, and Update rebuilds the whole path each frame, so the line follows its end
// transforms. Since t starts at 0.01, the first point lies just past the start.
std::vector<Engine::Vector3> DrawLine::BezierPath(Engine::Vector3 starPos, Engine::Vector3 controlPos1,
                                                  Engine::Vector3 controlPos2, Engine::Vector3 endPos)
{
    std::vector<Engine::Vector3> points;
    points.reserve(kPointCount);
    for (int i = 1; i <= kPointCount; ++i)
    {
        points.push_back(Bezier(starPos, controlPos1, controlPos2, endPos,
                                static_cast<float>(i) / static_cast<float>(kPointCount)));
    }
    return points;
}

Engine::Vector3 DrawLine::Bezier(Engine::Vector3 p0, Engine::Vector3 p1, Engine::Vector3 p2,
                                 Engine::Vector3 p3, float t)
{
    // The four weights add up to 1; at t = 0.5 they are 0.125, 0.375, 0.375 and 0.125.
    const double td = t;
    const double u = 1.0 - td;
    const double a = u * u * u;
    const double b = 3.0 * u * u * td;
    const double c = 3.0 * u * td * td;
    const double e = td * td * td;
    auto mix = [&](float v0, float v1, float v2, float v3)
    { return static_cast<float>(a * v0 + b * v1 + c * v2 + e * v3); };
    return {mix(p0.x, p1.x, p2.x, p3.x), mix(p0.y, p1.y, p2.y, p3.y), 0};
}

void DrawLine::Awake()
{
    if (!lineRenderer)
    {
        lineRenderer = gameObject()->GetComponent<Engine::LineRenderer>();
    }
    if (lineRenderer)
    {
        lineRenderer->SetSortingLayerID(layerOrder);
    }
}

void DrawLine::Update()
{
    if (!startTrs || !endTrs || !lineRenderer)
    {
        return;
    }
    // Only x comes from the transforms; their y and z are ignored.
    const Engine::Vector3 first{startTrs->position().x, startPosY, 0};
    const Engine::Vector3 last{endTrs->position().x, endPosY, 0};
    points3 = BezierPath(first, controlPos1, controlPos2, last);
    // More than the computed points would draw zeros; fewer draws the start of the curve.
    lineRenderer->SetPositionCount(std::clamp(_segmentNum, 0, kPointCount));
    // Comes after the count, which sets how many of the 100 points are drawn.
    lineRenderer->SetPositions(points3);
}
