// ParticlesFollower: the batch read, the placement by age and the batch write.
#include "kestrel/ui/ParticlesFollower.h"

#include <algorithm>

#include "kestrel/engine/math/Matrix4x4.h"
#include "kestrel/engine/object/GameObject.h"

namespace KTOV_Lumen::Slot
{

void ParticlesFollower::Awake()
{
    cachedTransform = transform();
    // Children still count as inactive while their parent wakes; take them all.
    for (Engine::ParticleSystem* ps : gameObject()->GetComponentsInChildren<Engine::ParticleSystem>(true))
    {
        cachedPSs.emplace_back(ps);
    }
    m_Buffers.resize(cachedPSs.size());
}

void ParticlesFollower::LateUpdate()
{
    const Platform::Bezier::BezierSpline* path = spline.Get();
    if (path == nullptr)
    {
        return;
    }
    for (size_t i = 0; i < cachedPSs.size(); ++i)
    {
        Engine::ParticleSystem* ps = cachedPSs[i].Get();
        if (ps == nullptr)
        {
            continue;
        }
        std::vector<Engine::Particle>& buffer = m_Buffers[i];
        const size_t wanted = static_cast<size_t>(std::clamp(ps->maxParticles, 0, MAX_PARTICLE_COUNT));
        if (buffer.size() < wanted)
        {
            buffer.assign(wanted, {});
        }
        const int count = ps->GetParticles(buffer.data(), static_cast<int>(buffer.size()));
        const bool world = ps->simulationSpace == Engine::ParticleSystemSimulationSpace::World;
        const Engine::Matrix4x4 toLocal = world ? Engine::Matrix4x4() : cachedTransform->worldToLocalMatrix();
        for (int k = 0; k < count; ++k)
        {
            Engine::Particle& particle = buffer[static_cast<size_t>(k)];
            // A particle without a lifetime is born dead: it belongs at the end.
            const float t =
                particle.startLifetime > 0 ? 1 - particle.remainingLifetime / particle.startLifetime : 1.0f;
            const Engine::Vector3 point = path->GetPoint(t);
            particle.position = world ? point : toLocal.MultiplyPoint3x4(point);
        }
        ps->SetParticles(buffer.data(), count);
    }
}

}  // namespace KTOV_Lumen::Slot
