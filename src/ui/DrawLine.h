// DrawLine: a line drawn each frame along a cubic Bezier curve in the x-y plane between two
// transforms' x positions.
#pragma once

#include <vector>

#include "kestrel/engine/math/Vector3.h"
#include "kestrel/engine/object/Ref.h"
#include "kestrel/engine/object/ScriptBehaviour.h"
#include "kestrel/engine/object/Transform.h"
#include "kestrel/engine/rendering/LineRenderer.h"

// The curve runs from (startTrs.x, startPosY) to (endTrs.x, endPosY) through the two control
// points (their z plays no part). The renderer draws the first _segmentNum of the 100 computed
// points, _segmentNum taken within 0..100. A frame without both transforms or a renderer draws
// nothing new. Main thread only.
class DrawLine : public Engine::ScriptBehaviour
{
public:
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<Engine::ScriptBehaviour>();
        d.Field("startTrs", &DrawLine::startTrs)
            .Field("endTrs", &DrawLine::endTrs)
            .Field("startPosY", &DrawLine::startPosY)
            .Field("endPosY", &DrawLine::endPosY)
            .Field("controlPos1", &DrawLine::controlPos1)
            .Field("controlPos2", &DrawLine::controlPos2)
            .Field("lineRenderer", &DrawLine::lineRenderer)
            .Field("layerOrder", &DrawLine::layerOrder)
            .Field("_segmentNum", &DrawLine::_segmentNum);
    }

    static constexpr int kPointCount = 100;

    Engine::Ref<Engine::Transform> startTrs;
    Engine::Ref<Engine::Transform> endTrs;
    float startPosY = 0;
    float endPosY = 0;
    Engine::Vector3 controlPos1;
    Engine::Vector3 controlPos2;
    Engine::Ref<Engine::LineRenderer> lineRenderer;
    int layerOrder = 0;
    int _segmentNum = kPointCount;
    std::vector<Engine::Vector3> points3;

    // The curve at t = 0.01, 0.02, ... 1: the start itself is not among them.
    static std::vector<Engine::Vector3> BezierPath(Engine::Vector3 starPos, Engine::Vector3 controlPos1,
                                                   Engine::Vector3 controlPos2, Engine::Vector3 endPos);
    // One point of the cubic curve; z is 0.
    static Engine::Vector3 Bezier(Engine::Vector3 p0, Engine::Vector3 p1, Engine::Vector3 p2,
                                  Engine::Vector3 p3, float t);

protected:
    void Awake() override;
    void Update() override;
};
