// BezierWalkerWithTime: the per-frame step and the travel modes.
#include "kestrel/platform/BezierWalkerWithTime.h"

#include "kestrel/engine/math/Mathf.h"
#include "kestrel/engine/math/Quaternion.h"
#include "kestrel/engine/object/Transform.h"

namespace Platform::Bezier
{

// Moves an object along a spline by a progress value that grows or shrinks with each frame's time.
// Execute asks AdvanceProgress, which a subclass may override, for the next raw value; that may
// lie outside 0 to 1, and the travel mode brings it back. Position, rotation and callback follow
// in that order.
float BezierWalkerWithTime::AdvanceProgress(float deltaTime)
{
    if (travelTime <= 0)
    {
        // Without a positive travel time the walker jumps straight to the end it is heading for,
        // which also avoids dividing by zero.
        return isGoingForward ? 1.0f : 0.0f;
    }
    return m_NormalizedT + (isGoingForward ? deltaTime : -deltaTime) / travelTime;
}

void BezierWalkerWithTime::Execute(float deltaTime)
{
    BezierSpline* path = spline.Get();
    if (path == nullptr || path->Count() < 2)
    {
        return;
    }
    float t = AdvanceProgress(deltaTime);
    bool completed = false;
    switch (travelMode)
    {
        case TravelMode::Once:
        {
            t = Engine::Mathf::Clamp01(t);
            const bool atEnd = isGoingForward ? t >= 1 : t <= 0;
            // Comparing with the previous frame's m_AtEnd reports the arrival once, not on each
            // frame spent waiting at the end.
            completed = atEnd && !m_AtEnd;
            m_AtEnd = atEnd;
            break;
        }
        case TravelMode::Loop:
            if (t >= 1 || t < 0)
            {
                t = Engine::Mathf::Repeat(t, 1);
                completed = true;
            }
            break;
        case TravelMode::PingPong:
            if (t >= 1 && isGoingForward)
            {
                // The overshoot is reflected: 1.1 becomes 0.9, so no travel time is lost at the
                // turn.
                t = Engine::Mathf::Clamp01(2 - t);
                isGoingForward = false;
                completed = true;
            }
            else if (t <= 0 && !isGoingForward)
            {
                t = Engine::Mathf::Clamp01(-t);
                isGoingForward = true;
                completed = true;
            }
            break;
    }
    m_NormalizedT = t;
    Engine::Transform* own = transform();
    own->SetPosition(path->GetPoint(t));
    if (lookForward)
    {
        const Engine::Vector3 tangent = path->GetTangent(t);
        // A zero tangent gives no direction to look in, so the old rotation stays.
        if (tangent.sqrMagnitude() > 0)
        {
            own->SetRotation(Engine::Quaternion::LookRotation(isGoingForward ? tangent : -tangent));
        }
    }
    if (completed && onPathCompleted)
    {
        // Runs last, so the callback sees the new progress and position.
        onPathCompleted();
    }
}

}  // namespace Platform::Bezier
