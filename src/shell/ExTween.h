// ExTween: quadratic and cubic Bezier paths of 30 points, and tweens of a transform's world
// position along them through the tweening package (the coin flights use them).
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "kestrel/engine/math/Vector3.h"
#include "kestrel/engine/object/Transform.h"
#include "kestrel/platform/Tween.h"

namespace Script
{
class LuaEnv;
}

// Main thread only. A missing transform raises NullReferenceException.
class ExTween
{
public:
    ExTween() = delete;

    static constexpr int kPathPoints = 30;

    // The curve at t = i/30 for i = 1 to 30: the start itself is not in the list, the last point
    // is the end exactly.
    static std::vector<Engine::Vector3> BezierPath(Engine::Vector3 start, Engine::Vector3 control,
                                                   Engine::Vector3 end);
    static std::vector<Engine::Vector3> BezierPath(Engine::Vector3 start, Engine::Vector3 control1,
                                                   Engine::Vector3 control2, Engine::Vector3 end);

    // A linear path tween (full 3D orientation, resolution 10) of the transform's world position
    // through BezierPath over lifeTime seconds; it starts from where the transform stands, start
    // only shapes the curve. callback, when set, runs at completion.
    static std::shared_ptr<Platform::Tween> DoBezier(Engine::Transform* transform, Engine::Vector3 start,
                                                     Engine::Vector3 control, Engine::Vector3 end,
                                                     float lifeTime, std::function<void()> callback,
                                                     Platform::Ease ease);
    static std::shared_ptr<Platform::Tween> DoBezier(Engine::Transform* transform, Engine::Vector3 start,
                                                     Engine::Vector3 control1, Engine::Vector3 control2,
                                                     Engine::Vector3 end, float lifeTime,
                                                     std::function<void()> callback, Platform::Ease ease);

    // The curve's point at t (clamped to 0..1) by repeated linear interpolation.
    static Engine::Vector3 QuardaticBezier(Engine::Vector3 p0, Engine::Vector3 p1, Engine::Vector3 p2,
                                           float t);
    static Engine::Vector3 CubicBezier(Engine::Vector3 p0, Engine::Vector3 p1, Engine::Vector3 p2,
                                       Engine::Vector3 p3, float t);

    // CS.ExTween; BezierPath gives a Lua list of the 30 points.
    static void Register(Script::LuaEnv& env);
};
