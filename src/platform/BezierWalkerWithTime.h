// BezierWalkerWithTime: the Bezier-spline walker package's timed walker: moves its object along
// a spline in a set travel time.
#pragma once

#include <functional>

#include "kestrel/engine/object/Ref.h"
#include "kestrel/engine/object/ScriptBehaviour.h"
#include "kestrel/engine/object/Time.h"
#include "kestrel/platform/BezierSpline.h"

namespace Platform::Bezier
{

enum class TravelMode
{
    Once = 0,
    Loop = 1,
    PingPong = 2,
};

// Stands for the package's timed walker. Each frame (Execute) it takes the new progress from
// AdvanceProgress, applies the travel mode (Once stops at the end, Loop starts over, PingPong
// turns round), puts its object at the spline's point there and, with lookForward, turns it
// along the direction of travel. onPathCompleted runs when Once reaches its end (once, until the
// progress leaves it), at each start-over of Loop and at each turn of PingPong. Nothing happens
// without a spline of two points or more. Main thread only.
class BezierWalkerWithTime : public Engine::ScriptBehaviour
{
public:
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<Engine::ScriptBehaviour>();
        d.Field("spline", &BezierWalkerWithTime::spline)
            .Field("travelMode", &BezierWalkerWithTime::travelMode)
            .Field("travelTime", &BezierWalkerWithTime::travelTime)
            .Field("m_normalizedT", &BezierWalkerWithTime::m_NormalizedT)
            .Field("isGoingForward", &BezierWalkerWithTime::isGoingForward)
            .Field("lookForward", &BezierWalkerWithTime::lookForward)
            .Property("NormalizedT", &BezierWalkerWithTime::NormalizedT,
                      &BezierWalkerWithTime::SetNormalizedT);
    }

    BezierWalkerWithTime() = default;

    float NormalizedT() const { return m_NormalizedT; }
    void SetNormalizedT(float value) { m_NormalizedT = value; }

    Engine::Ref<BezierSpline> spline;
    TravelMode travelMode = TravelMode::Once;
    float travelTime = 5;
    bool isGoingForward = true;
    bool lookForward = true;
    std::function<void()> onPathCompleted;

protected:
    void Update() override { Execute(Engine::Time::deltaTime()); }
    void Execute(float deltaTime);
    // The progress after a frame of deltaTime; here linear in time, travelTime for the whole way.
    virtual float AdvanceProgress(float deltaTime);

    float m_NormalizedT = 0;

private:
    bool m_AtEnd = false;
};

}  // namespace Platform::Bezier
