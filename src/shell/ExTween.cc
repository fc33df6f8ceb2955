// ExTween: interpolation is written a*(1-t) + b*t so that t = 1 gives the far point exactly, as
// the paths' last point must be the end.
#include "kestrel/shell/ExTween.h"

#include <cmath>

#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/platform/TweenShortcuts.h"

namespace
{

using Engine::Vector3;

// Both the quadratic and the cubic evaluation are built from this step. The shorter form a + (b -
// a) * t can miss b by a rounding error at t = 1.
Vector3 Mix(Vector3 a, Vector3 b, float t)
{
    return a * (1 - t) + b * t;
}

// NaN is tested first because both range comparisons are false for it, so it would otherwise pass
// through into the point. It counts as 0, the curve's start.
float Clamp01(float t)
{
    return std::isnan(t) ? 0.0f : (t < 0 ? 0.0f : (t > 1 ? 1.0f : t));
}

float PathT(int i)
{
    // Both sides are cast before dividing; an integer division would give 0 for every i below 30.
    // i = 15 gives 0.5 and i = 30 exactly 1.
    return static_cast<float>(i) / static_cast<float>(ExTween::kPathPoints);
}

std::shared_ptr<Platform::Tween> Follow(Engine::Transform* transform, std::vector<Vector3> path,
                                        float lifeTime, std::function<void()> callback, Platform::Ease ease)
{
    auto tween = Platform::TweenShortcuts::DOPath(*transform, std::move(path), lifeTime,
                                                  Platform::PathMode::Full3D, 10);
    tween->SetEase(ease);
    // An empty function is not attached, since calling an empty std::function throws.
    if (callback)
    {
        tween->OnComplete(std::move(callback));
    }
    return tween;
}

// Runs before the path is built, because Follow dereferences the transform without a check of its
// own.
void Need(Engine::Transform* transform)
{
    if (transform == nullptr)
    {
        throw VEX::Kestrel::Core::NullReferenceException();
    }
}

}  // namespace

std::vector<Vector3> ExTween::BezierPath(Vector3 start, Vector3 control, Vector3 end)
{
    std::vector<Vector3> path;
    path.reserve(kPathPoints);
    for (int i = 1; i <= kPathPoints; ++i)
    {
        const float t = PathT(i);
        const float u = 1 - t;
        // The three weights sum to 1: t = 0.5 gives 0.25, 0.5 and 0.25. At the last point u is 0,
        // which leaves the end alone.
        path.push_back(start * (u * u) + control * (2 * u * t) + end * (t * t));
    }
    return path;
}

std::vector<Vector3> ExTween::BezierPath(Vector3 start, Vector3 control1, Vector3 control2, Vector3 end)
{
    std::vector<Vector3> path;
    path.reserve(kPathPoints);
    for (int i = 1; i <= kPathPoints; ++i)
    {
        // The clamp inside CubicBezier changes nothing here, as PathT stays between 1/30 and 1.
        path.push_back(CubicBezier(start, control1, control2, end, PathT(i)));
    }
    return path;
}

std::shared_ptr<Platform::Tween> ExTween::DoBezier(Engine::Transform* transform, Vector3 start,
                                                   Vector3 control, Vector3 end, float lifeTime,
                                                   std::function<void()> callback, Platform::Ease ease)
{
    Need(transform);
    return Follow(transform, BezierPath(start, control, end), lifeTime, std::move(callback), ease);
}

std::shared_ptr<Platform::Tween> ExTween::DoBezier(Engine::Transform* transform, Vector3 start,
                                                   Vector3 control1, Vector3 control2, Vector3 end,
                                                   float lifeTime, std::function<void()> callback,
                                                   Platform::Ease ease)
{
    Need(transform);
    return Follow(transform, BezierPath(start, control1, control2, end), lifeTime, std::move(callback), ease);
}

Vector3 ExTween::QuardaticBezier(Vector3 p0, Vector3 p1, Vector3 p2, float t)
{
    t = Clamp01(t);
    // Two points on the legs p0-p1 and p1-p2 are mixed once more by the same t. On one axis, 0, 10
    // and 4 at t = 0.5 give 5 and 7, then 6.
    return Mix(Mix(p0, p1, t), Mix(p1, p2, t), t);
}

Vector3 ExTween::CubicBezier(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float t)
{
    t = Clamp01(t);
    const Vector3 a = Mix(p0, p1, t);
    const Vector3 b = Mix(p1, p2, t);
    const Vector3 c = Mix(p2, p3, t);
    // Four points become three, then two, then one. On one axis, 0, 0, 8 and 8 at t = 0.5 give a =
    // 0, b = 4, c = 8, then 2 and 6, then 4.
    return Mix(Mix(a, b, t), Mix(b, c, t), t);
}
