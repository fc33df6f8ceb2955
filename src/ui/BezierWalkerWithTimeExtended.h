// BezierWalkerWithTimeExtended: the timed spline walker with a start delay, an eased progress,
// an optional scale animation and its pose restored when enabled.
#pragma once

#include "kestrel/engine/math/Quaternion.h"
#include "kestrel/engine/math/Vector3.h"
#include "kestrel/platform/BezierWalkerWithTime.h"

namespace KTOV_Lumen::Slot
{

// The raw progress moves linearly in time (travelTime for the whole way, at once to the end for
// a travel time of 0 or less), held within 0..1; the walker's progress is it raised to
// EasePower. After a Loop start-over or a PingPong turn the raw progress follows the walker's.
// Main thread only.
class BezierWalkerWithTimeExtended : public Platform::Bezier::BezierWalkerWithTime
{
public:
    template <class D>
    static void Describe(D& d)
    {
        using C = BezierWalkerWithTimeExtended;
        d.template Base<Platform::Bezier::BezierWalkerWithTime>();
        d.Field("AnimateScale", &C::AnimateScale)
            .Field("StartScale", &C::StartScale)
            .Field("EndScale", &C::EndScale)
            .Field("EasePower", &C::EasePower)
            .Field("ResetOnEnable", &C::ResetOnEnable)
            .Field("Delay", &C::Delay);
    }

    BezierWalkerWithTimeExtended() = default;

    bool AnimateScale = false;
    Engine::Vector3 StartScale;
    Engine::Vector3 EndScale;
    float EasePower = 1;
    bool ResetOnEnable = true;
    float Delay = 0;

protected:
    void Awake() override;
    void OnEnable() override;
    void Update() override;
    float AdvanceProgress(float deltaTime) override;

private:
    float Eased(float raw) const;

    Engine::Vector3 m_CachedLocalPosition;
    Engine::Quaternion m_CachedLocalRotation;
    Engine::Vector3 m_CachedLocalScale{1, 1, 1};
    float m_RawProgress = 0;
    float m_EnableTime = 0;
};

}  // namespace KTOV_Lumen::Slot
