// BezierWalkerWithTimeExtended: the delayed, eased step and the pose reset.
#include "kestrel/ui/BezierWalkerWithTimeExtended.h"

#include <cmath>

#include "kestrel/engine/math/Mathf.h"
#include "kestrel/engine/object/Time.h"
#include "kestrel/engine/object/Transform.h"

namespace KTOV_Lumen::Slot
{

// Walks a spline on a linear raw progress and gives the base walker the eased value. Awake stores
// the pose that OnEnable can restore, OnEnable also restarts the delay, and Update waits for it
// before calling Execute. Afterwards Update brings the raw progress back in line with the walker's
// if the two have parted.
void BezierWalkerWithTimeExtended::Awake()
{
    Engine::Transform* own = transform();
    m_CachedLocalPosition = own->localPosition();
    m_CachedLocalRotation = own->localRotation();
    m_CachedLocalScale = own->localScale();
}

void BezierWalkerWithTimeExtended::OnEnable()
{
    if (ResetOnEnable)
    {
        Engine::Transform* own = transform();
        SetNormalizedT(0);
        own->SetLocalPosition(m_CachedLocalPosition);
        own->SetLocalRotation(m_CachedLocalRotation);
        own->SetLocalScale(m_CachedLocalScale);
        if (AnimateScale)
        {
            own->SetLocalScale(isGoingForward ? StartScale : EndScale);
        }
    }
    m_EnableTime = Engine::Time::time();
    m_RawProgress = NormalizedT();
}

float BezierWalkerWithTimeExtended::Eased(float raw) const
{
    // With EasePower 2 a raw 0.5 becomes 0.25; for positive powers 0 and 1 stay put, so the ends
    // of the way are kept.
    return std::pow(raw, EasePower);
}

float BezierWalkerWithTimeExtended::AdvanceProgress(float deltaTime)
{
    if (travelTime <= 0)
    {
        m_RawProgress = isGoingForward ? 1.0f : 0.0f;
    }
    else
    {
        // With a travelTime of 4, a frame of 0.5 moves the raw progress by 0.125; from 0.95 that
        // gives 1.075, which the clamp below holds at 1.
        m_RawProgress += (isGoingForward ? deltaTime : -deltaTime) / travelTime;
    }
    m_RawProgress = Engine::Mathf::Clamp01(m_RawProgress);
    return Eased(m_RawProgress);
}

void BezierWalkerWithTimeExtended::Update()
{
    // Counted from the last enable, so each enable waits anew.
    if (Engine::Time::time() - m_EnableTime < Delay)
    {
        return;
    }
    Execute(Engine::Time::deltaTime());
    // A start-over or a turn moved the walker's progress away from ours.
    if (NormalizedT() != Eased(m_RawProgress) && EasePower > 0)
    {
        // The inverse of Eased: a walker progress of 0.25 with EasePower 2 gives back 0.5. The
        // check for a power above 0 keeps 1 / EasePower defined.
        m_RawProgress = Engine::Mathf::Clamp01(std::pow(NormalizedT(), 1 / EasePower));
    }
    if (AnimateScale)
    {
        // Read after Execute, so the scale follows the eased progress: from 1 to 3 at 0.25 it is
        // 0.75 + 0.75 = 1.5.
        const float progress = NormalizedT();
        transform()->SetLocalScale(StartScale * (1 - progress) + EndScale * progress);
    }
}

}  // namespace KTOV_Lumen::Slot
