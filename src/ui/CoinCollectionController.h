// CoinCollectionController: a particle coin stream along a spline: places the spline, runs the
// emitters for a fixed time and reports the first and last coin arrival.
#pragma once

#include <functional>
#include <vector>

#include "kestrel/engine/math/Vector2.h"
#include "kestrel/engine/math/Vector3.h"
#include "kestrel/engine/object/Ref.h"
#include "kestrel/engine/object/ScriptBehaviour.h"
#include "kestrel/engine/object/Transform.h"
#include "kestrel/engine/rendering/ParticleSystem.h"
#include "kestrel/platform/BezierPoint.h"
#include "kestrel/platform/BezierSpline.h"

namespace KTOV_Lumen::Slot
{

// The arrival times come from the main effect's start-lifetime range: a particle lives its
// lifetime along the spline (see ParticlesFollower), so the first coin lands after the range's
// lower constant and the last after the emission time plus its upper constant. A threshold
// counts in the first frame whose playing time is at or past it. Main thread only.
class CoinCollectionController : public Engine::ScriptBehaviour
{
public:
    template <class D>
    static void Describe(D& d);

    CoinCollectionController() = default;

    // Moves the first spline point to the start's x and y and the last to the end transform's,
    // each keeping its z, the effects onto them, and the inner points by their ratios; then the
    // spline's handles are rebuilt. A missing end or a spline of fewer than two points is an
    // error and changes nothing.
    void SetPoints(Engine::Vector3 start, Engine::Transform* end);
    // Nothing while playing.
    void Play();
    // Ends a play without reports.
    void Stop();
    void SetOnFirstCoinArrive(std::function<void()> action) { OnFirstCoinArrive = std::move(action); }
    void SetOnLastCoinArrive(std::function<void()> action) { OnLastCoinArrive = std::move(action); }

    Engine::Ref<Platform::Bezier::BezierSpline> m_Spine;
    std::vector<Engine::Ref<Platform::Bezier::BezierPoint>> m_BezierPoints;
    std::vector<Engine::Vector2> m_BezierPointRatios;
    std::vector<Engine::Ref<Engine::ParticleSystem>> m_StartPointEffects;
    std::vector<Engine::Ref<Engine::ParticleSystem>> m_EndPointEffects;
    Engine::Ref<Engine::ParticleSystem> m_MainEffect;
    bool m_IsPlaying = false;
    float m_EmissionDuration = 1;
    float m_PlayingTime = 0;
    float m_LastPlayingTime = -1;
    std::function<void()> OnFirstCoinArrive;
    std::function<void()> OnLastCoinArrive;

protected:
    void Awake() override;
    void Update() override;
    void OnDisable() override;

private:
    void SetEmission(const std::vector<Engine::Ref<Engine::ParticleSystem>>& effects, bool on);
    void SetMainEmission(bool on);
    void AllOff();
};

}  // namespace KTOV_Lumen::Slot
