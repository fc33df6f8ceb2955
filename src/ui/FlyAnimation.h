// FlyAnimation: one flying coin: waits, then flies along a quadratic or cubic Bezier curve to its
// end point.
#pragma once

#include <functional>
#include <vector>

#include "kestrel/engine/math/Vector3.h"
#include "kestrel/engine/object/Ref.h"
#include "kestrel/engine/object/ScriptBehaviour.h"
#include "kestrel/engine/object/Transform.h"
#include "kestrel/platform/Tween.h"

// The first control point gets a random jitter per flight, only ever downwards; with controlTrs2
// set the curve is cubic. The curve is taken from the points' positions when the flight starts.
// The path preview line is a design-time aid and is not kept headless. Main thread only.
class FlyAnimation : public Engine::ScriptBehaviour
{
public:
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<Engine::ScriptBehaviour>();
        d.Field("startTrs", &FlyAnimation::startTrs)
            .Field("controlTrs", &FlyAnimation::controlTrs)
            .Field("controlTrs2", &FlyAnimation::controlTrs2)
            .Field("endTrs", &FlyAnimation::endTrs)
            .Field("randomControlX", &FlyAnimation::randomControlX)
            .Field("randomControlY", &FlyAnimation::randomControlY)
            .Field("lifeTime", &FlyAnimation::lifeTime)
            .Field("ease", &FlyAnimation::ease)
            .Field("FlyDelay", &FlyAnimation::FlyDelay)
            .Field("layerOrder", &FlyAnimation::layerOrder)
            .Field("_segmentNum", &FlyAnimation::_segmentNum);
    }

    FlyAnimation() = default;

    // Starts the flight routine (refused, with an error entry, while the object is inactive).
    void Play();
    // Moves endTrs to the transform's x and y with z 0; nothing for a missing transform.
    void SetEndPoint(Engine::Transform* transform);
    void SetCallBack(std::function<void()> callBack) { CallBack = std::move(callBack); }

    Engine::Ref<Engine::Transform> startTrs;
    Engine::Ref<Engine::Transform> controlTrs;
    Engine::Ref<Engine::Transform> controlTrs2;
    Engine::Ref<Engine::Transform> endTrs;
    float randomControlX = 50;
    float randomControlY = 50;
    Engine::Vector3 controlPos;
    float lifeTime = 1;
    std::function<void()> CallBack;
    bool isFlying = false;
    Platform::Ease ease = Platform::Ease::InQuad;
    float FlyDelay = 0;
    int layerOrder = 0;
    int _segmentNum = 30;
    std::vector<Engine::Vector3> points3;

private:
    static Engine::Coroutine Fly(FlyAnimation* self);
};
