// CustomUtil: vector and float comparisons, and scripted Bezier moves of a transform (with
// optional scaling) run as steps spread over frames on the Lua host's scene object.
#pragma once

#include <functional>
#include <span>

#include "kestrel/engine/math/Vector3.h"
#include "kestrel/engine/object/Coroutine.h"
#include "kestrel/engine/object/Transform.h"
#include "kestrel/shell/BezierData.h"
#include "kestrel/shell/CustomBezier.h"

// A move puts the target at start + (end - start) ⊙ p, p walking the unit curve from (0,0,0) to
// (1,1,1) through the control points, so each control point is a fraction of the way per axis.
// It ends at the end point exactly (then its callback runs), silently when its target is
// destroyed, or when StopBezierAnim stops it. Main thread only.
class CustomUtil
{
public:
    CustomUtil() = delete;

    template <class D>
    static void Describe(D& d)
    {
        d.Static("Vector3Equal", &CustomUtil::Vector3Equal)
            .Static("FloatEqual", &CustomUtil::FloatEqual)
            .Static("DoCollectAnim", &CustomUtil::DoCollectAnim)
            .Static("DoCustomBezierAnim", &CustomUtil::DoCustomBezierAnim)
            .Static("StopBezierAnim", &CustomUtil::StopBezierAnim);
    }

    // The points are less than 0.01 apart.
    static bool Vector3Equal(Engine::Vector3 a, Engine::Vector3 b);
    static bool FloatEqual(float a, float b);
    static Engine::Vector3 MulEverySub(Engine::Vector3 a, Engine::Vector3 b);
    // A curve with these points, in order, between (0,0,0) and (1,1,1).
    static CustomBezier CreateBezier(std::span<const Engine::Vector3> points);

    // The move as a coroutine, not started. Each step advances by the frame's scaled delta time;
    // the scale goes from the initial one towards data.finalScale by |p| / |(1,1,1)| when
    // data.IsCtrlScale(), and is left as the previous step set it when the move ends.
    static Engine::Coroutine DoMoveToTarget(Engine::Transform* target, Engine::Vector3 end, BezierData data,
                                            std::function<void()> callback, bool isWorld);

    // Starts a world-space move on the Lua host with the control points (0, 0.38, 0) and
    // (0.02, -0.36, 0); nothing for a missing target.
    static void DoCollectAnim(Engine::Transform* target, Engine::Vector3 end, Engine::Vector3 scale,
                              float duration, std::function<void()> callback);
    static void DoCustomBezierAnim(Engine::Transform* target, Engine::Vector3 end, Engine::Vector3 ctrlPoint1,
                                   Engine::Vector3 ctrlPoint2, Engine::Vector3 scale, float duration,
                                   std::function<void()> callback);
    // Stops the most recently started move (earlier ones run on); the target stays where it is.
    static void StopBezierAnim();

    // The most recently started move; never cleared.
    static inline Engine::CoroutineHandle bezierAnimCoroutine;
};
