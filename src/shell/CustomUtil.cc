// CustomUtil: the move holds its target through a weak reference, so a destroyed target ends it
// at the next step instead of leaving a dangling pointer.
#include "kestrel/shell/CustomUtil.h"

#include <cmath>
#include <utility>

#include "kestrel/engine/math/Mathf.h"
#include "kestrel/engine/object/Ref.h"
#include "kestrel/engine/object/Time.h"
#include "kestrel/shell/LuaManager.h"

namespace
{

using Engine::Vector3;

// Moves a transform along a Bezier curve over several frames, and offers the small vector helpers
// this needs. The two public starters go through StartMove, which runs DoMoveToTarget on the Lua
// host and keeps its handle in bezierAnimCoroutine, where StopBezierAnim finds it. Starting
// another move overwrites that handle without stopping the earlier coroutine.
Vector3 PositionOf(const Engine::Transform& t, bool isWorld)
{
    return isWorld ? t.position() : t.localPosition();
}

void Place(Engine::Transform& t, Vector3 p, bool isWorld)
{
    if (isWorld)
    {
        t.SetPosition(p);
    }
    else
    {
        t.SetLocalPosition(p);
    }
}

void StartMove(Engine::Transform* target, Vector3 end, Vector3 c1, Vector3 c2, Vector3 scale, float duration,
               std::function<void()> callback)
{
    if (target == nullptr)
    {
        return;
    }
    const Vector3 points[] = {c1, c2};
    // The final true selects world space, so end is a world position for moves started here.
    CustomUtil::bezierAnimCoroutine = LuaManager::Instance()->StartCoroutine(CustomUtil::DoMoveToTarget(
        target, end, BezierData(duration, scale, points), std::move(callback), true));
}

}  // namespace

bool CustomUtil::Vector3Equal(Vector3 a, Vector3 b)
{
    return Vector3::Distance(a, b) < 0.01f;
}

bool CustomUtil::FloatEqual(float a, float b)
{
    return std::fabs(a - b) < 0.01f;
}

Vector3 CustomUtil::MulEverySub(Vector3 a, Vector3 b)
{
    return Vector3::Scale(a, b);
}

CustomBezier CustomUtil::CreateBezier(std::span<const Vector3> points)
{
    CustomBezier curve;
    for (const Vector3& p : points)
    {
        curve.addCtrlPoint(p);
    }
    return curve;
}

Engine::Coroutine CustomUtil::DoMoveToTarget(Engine::Transform* target, Vector3 end, BezierData data,
                                             std::function<void()> callback, bool isWorld)
{
    Engine::Ref<Engine::Transform> ref(target);
    if (!ref)
    {
        co_return;
    }
    // Start, scale and offsets are taken once; later steps are computed from them and not from the
    // last placed position, so rounding does not build up.
    const Vector3 start = PositionOf(*ref, isWorld);
    const CustomBezier curve = CreateBezier(data.ctrlPoints);
    const Vector3 initialScale = ref->localScale();
    const Vector3 scaleOffset = data.finalScale - initialScale;
    const Vector3 positionOffset = end - start;
    const bool scales = data.IsCtrlScale();
    const float duration = data.duration;
    const float diagonal = Vector3::one().magnitude();
    float elapsed = 0;
    while (true)
    {
        // Checked on every pass, because the target may have been destroyed while the coroutine
        // was waiting for the next frame.
        if (!ref)
        {
            co_return;
        }
        // A zero, negative or NaN duration fails this test and goes straight to the end point,
        // which also keeps the division below away from zero.
        if (duration >= Engine::Mathf::Epsilon)
        {
            elapsed += Engine::Time::deltaTime();
            const float t = elapsed / duration;
            if (t < 1)
            {
                const Vector3 p = curve.getInterpolatePos(t);
                Place(*ref, start + MulEverySub(positionOffset, p), isWorld);
                if (scales)
                {
                    // Dividing by the length of (1,1,1), about 1.732, makes the factor 1 at the
                    // curve's end. For p = (0.5, 0.5, 0.5) the length is 0.866, so half of the
                    // scale offset is applied.
                    ref->SetLocalScale(initialScale + scaleOffset * (p.magnitude() / diagonal));
                }
                co_await Engine::NextFrame{};
                continue;
            }
        }
        // Placed from end itself and not from the curve, so no rounding remains when the callback
        // runs.
        Place(*ref, end, isWorld);
        if (callback)
        {
            callback();
        }
        co_return;
    }
}

void CustomUtil::DoCollectAnim(Engine::Transform* target, Vector3 end, Vector3 scale, float duration,
                               std::function<void()> callback)
{
    // The control points hold the target back at first: at t = 0.5 the curve is at about (0.13,
    // 0.13, 0.125), so half the time covers roughly an eighth of the way.
    StartMove(target, end, {0, 0.38f, 0}, {0.02f, -0.36f, 0}, scale, duration, std::move(callback));
}

void CustomUtil::DoCustomBezierAnim(Engine::Transform* target, Vector3 end, Vector3 ctrlPoint1,
                                    Vector3 ctrlPoint2, Vector3 scale, float duration,
                                    std::function<void()> callback)
{
    StartMove(target, end, ctrlPoint1, ctrlPoint2, scale, duration, std::move(callback));
}

void CustomUtil::StopBezierAnim()
{
    if (bezierAnimCoroutine.IsValid())
    {
        LuaManager::Instance()->StopCoroutine(bezierAnimCoroutine);
    }
}
