// ParticlesFollower: pins every live particle of its systems onto a spline by the particle's age.
#pragma once

#include <vector>

#include "kestrel/engine/object/Ref.h"
#include "kestrel/engine/object/ScriptBehaviour.h"
#include "kestrel/engine/object/Transform.h"
#include "kestrel/engine/rendering/ParticleSystem.h"
#include "kestrel/platform/BezierSpline.h"

namespace KTOV_Lumen::Slot
{

// After the frame's updates each particle sits at the spline's point for the share of its life
// that has passed: the start at birth, the end at death (also for a start lifetime of 0). The
// systems are those of the object and its children when it wakes; each has one buffer, made
// when first needed and grown only when its maximum count rises, up to MAX_PARTICLE_COUNT. A
// system that does not simulate in world space gets the points in the follower's own space.
// Main thread only.
class ParticlesFollower : public Engine::ScriptBehaviour
{
public:
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<Engine::ScriptBehaviour>();
        d.Field("spline", &ParticlesFollower::spline);
    }

    static constexpr int MAX_PARTICLE_COUNT = 25000;

    ParticlesFollower() = default;

    Engine::Ref<Platform::Bezier::BezierSpline> spline;

protected:
    void Awake() override;
    void LateUpdate() override;

private:
    Engine::Transform* cachedTransform = nullptr;
    std::vector<Engine::Ref<Engine::ParticleSystem>> cachedPSs;
    std::vector<std::vector<Engine::Particle>> m_Buffers;
};

}  // namespace KTOV_Lumen::Slot
