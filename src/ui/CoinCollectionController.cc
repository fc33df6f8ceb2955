// CoinCollectionController: spline placement, the emission schedule and the arrival reports.
#include "kestrel/ui/CoinCollectionController.h"

#include "kestrel/engine/math/Mathf.h"
#include "kestrel/engine/object/Debug.h"
#include "kestrel/engine/object/Time.h"
#include "kestrel/engine/object/TypeRegistry.h"
#include "kestrel/script/LuaTypeRegistrar.h"

namespace KTOV_Lumen::Slot
{

using Engine::Vector3;

// Runs a coin stream as a small timeline: SetPoints lays out the path and its effects, Play resets
// the clock and starts the emitters, and Update compares the clock with three thresholds. These
// stop the emission, report the first arrival and report the last. Stop, also reached through
// OnDisable, silences the emitters without any report.
template <class D>
void CoinCollectionController::Describe(D& d)
{
    using C = CoinCollectionController;
    d.template Base<Engine::ScriptBehaviour>();
    d.Field("m_Spine", &C::m_Spine)
        .Field("m_BezierPoints", &C::m_BezierPoints)
        .Field("m_BezierPointRatios", &C::m_BezierPointRatios,
               [](auto& r) { r.Field("x", &Engine::Vector2::x).Field("y", &Engine::Vector2::y); })
        .Field("m_StartPointEffects", &C::m_StartPointEffects)
        .Field("m_EndPointEffects", &C::m_EndPointEffects)
        .Field("m_MainEffect", &C::m_MainEffect)
        .Field("m_EmissionDuration", &C::m_EmissionDuration)
        .Property(
            "OnFirstCoinArrive", +[](const C& c) { return c.OnFirstCoinArrive; },
            +[](C& c, std::function<void()> f) { c.OnFirstCoinArrive = std::move(f); })
        .Property(
            "OnLastCoinArrive", +[](const C& c) { return c.OnLastCoinArrive; },
            +[](C& c, std::function<void()> f) { c.OnLastCoinArrive = std::move(f); })
        .Method("SetPoints", &C::SetPoints)
        .Method("Play", &C::Play)
        .Method("Stop", &C::Stop)
        .Method("SetOnFirstCoinArrive", &C::SetOnFirstCoinArrive)
        .Method("SetOnLastCoinArrive", &C::SetOnLastCoinArrive);
}

// The template's body is visible only in this source file, so both describers that use it are
// instantiated here.
template void CoinCollectionController::Describe(::Engine::ComponentTypeBuilder<CoinCollectionController>&);
template void CoinCollectionController::Describe(Script::LuaDescriber<CoinCollectionController>&);

// Emitters that the scene leaves switched on stay quiet until Play.
void CoinCollectionController::Awake()
{
    AllOff();
}

void CoinCollectionController::SetPoints(Vector3 start, Engine::Transform* end)
{
    const size_t count = m_BezierPoints.size();
    Platform::Bezier::BezierPoint* first = count >= 2 ? m_BezierPoints.front().Get() : nullptr;
    Platform::Bezier::BezierPoint* last = count >= 2 ? m_BezierPoints.back().Get() : nullptr;
    if (end == nullptr || first == nullptr || last == nullptr)
    {
        Engine::Debug::LogError("CoinCollectionController [" + name() +
                                "]: SetPoints needs an end and a first and last spline point.");
        return;
    }
    const Vector3 firstOld = first->position();
    first->transform()->SetPosition({start.x, start.y, firstOld.z});
    const Vector3 target = end->position();
    last->transform()->SetPosition({target.x, target.y, last->position().z});
    // Read back after the moves, so the effects take the z that each end point kept.
    const Vector3 from = first->position();
    const Vector3 to = last->position();
    for (const auto& effect : m_StartPointEffects)
    {
        if (effect)
        {
            effect->transform()->SetPosition(from);
        }
    }
    for (const auto& effect : m_EndPointEffects)
    {
        if (effect)
        {
            effect->transform()->SetPosition(to);
        }
    }
    if (m_MainEffect)
    {
        m_MainEffect->transform()->SetPosition(from);
    }
    // Inner points only: with four points i runs over 1 and 2. Ratios share the points' indices,
    // so entry 0 is not read, and points beyond the ratio list stay where they are.
    for (size_t i = 1; i + 1 < count && i < m_BezierPointRatios.size(); ++i)
    {
        Platform::Bezier::BezierPoint* inner = m_BezierPoints[i].Get();
        if (inner == nullptr)
        {
            continue;
        }
        const Engine::Vector2 ratio = m_BezierPointRatios[i];
        Vector3 p = inner->position();
        // Each axis has its own ratio: from 100 to 300, a ratio of 0.25 gives 150. Unclamped, so
        // 1.5 gives 400, beyond the end point.
        const float x = Engine::Mathf::LerpUnclamped(from.x, to.x, ratio.x);
        const float y = Engine::Mathf::LerpUnclamped(from.y, to.y, ratio.y);
        // An exact 0 is how an unset ratio shows; the point keeps that coordinate.
        p.x = x == 0 ? p.x : x;
        p.y = y == 0 ? p.y : y;
        inner->transform()->SetPosition(p);
    }
    // Comes last because the spline has to be rebuilt from the final point positions.
    if (m_Spine)
    {
        m_Spine->AutoConstructSpline();
    }
}

void CoinCollectionController::Play()
{
    if (m_IsPlaying)
    {
        return;
    }
    m_IsPlaying = true;
    m_PlayingTime = 0;
    // Below zero so that a threshold of exactly 0 still counts as crossed in the first Update,
    // where the playing time is 0.
    m_LastPlayingTime = -1;
    SetMainEmission(true);
    // The end effects are left out here; they start with the first arrival.
    SetEmission(m_StartPointEffects, true);
}

void CoinCollectionController::Stop()
{
    m_IsPlaying = false;
    AllOff();
}

void CoinCollectionController::Update()
{
    if (!m_IsPlaying)
    {
        return;
    }
    const float t = m_PlayingTime;
    const float p = m_LastPlayingTime;
    // True in just one frame per threshold, since p becomes this frame's t afterwards. With steps
    // of 0.4 the times are 0, 0.4, 0.8 and 1.2, so a threshold of 1 is crossed at 1.2.
    auto crossed = [t, p](float threshold) { return p < threshold && threshold <= t; };
    // Without a main effect both lifetimes are 0: the first arrival falls in the first frame and
    // the last at the end of the emission.
    const float lower = m_MainEffect ? m_MainEffect->startLifetimeConstantMin : 0.0f;
    const float upper = m_MainEffect ? m_MainEffect->startLifetimeConstantMax : 0.0f;
    // One long frame can cross several thresholds; they are then handled in this order, so the
    // first arrival is still reported before the last.
    if (crossed(m_EmissionDuration))
    {
        SetMainEmission(false);
        SetEmission(m_StartPointEffects, false);
    }
    if (crossed(lower))
    {
        SetEmission(m_EndPointEffects, true);
        if (OnFirstCoinArrive)
        {
            OnFirstCoinArrive();
        }
    }
    // With an emission of 1 and an upper lifetime of 0.8 this falls at 1.8. The flag is tested
    // again because OnFirstCoinArrive may have called Stop, after which no last arrival is
    // reported.
    if (m_IsPlaying && crossed(m_EmissionDuration + upper))
    {
        m_IsPlaying = false;
        AllOff();
        if (OnLastCoinArrive)
        {
            OnLastCoinArrive();
        }
    }
    m_LastPlayingTime = t;
    m_PlayingTime = t + Engine::Time::deltaTime();
}

// A disabled component does not resume its play when enabled again; Play has to be called anew.
void CoinCollectionController::OnDisable()
{
    Stop();
}

void CoinCollectionController::SetEmission(const std::vector<Engine::Ref<Engine::ParticleSystem>>& effects,
                                           bool on)
{
    for (const auto& effect : effects)
    {
        if (effect)
        {
            effect->emissionEnabled = on;
        }
    }
}

void CoinCollectionController::SetMainEmission(bool on)
{
    if (m_MainEffect)
    {
        m_MainEffect->emissionEnabled = on;
    }
}

void CoinCollectionController::AllOff()
{
    SetMainEmission(false);
    SetEmission(m_StartPointEffects, false);
    SetEmission(m_EndPointEffects, false);
}

}  // namespace KTOV_Lumen::Slot
