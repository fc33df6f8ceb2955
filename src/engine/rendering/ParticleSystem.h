// ParticleSystem: a particle effect's timing, emission switch and live particles as data.
#pragma once

#include <vector>

#include "kestrel/engine/math/Vector3.h"
#include "kestrel/engine/object/Component.h"

namespace Engine
{

// One live particle as the engine's batch read and write hand it out.
struct Particle
{
    Vector3 position;
    Vector3 velocity;
    float remainingLifetime = 0;
    float startLifetime = 0;
};

enum class ParticleSystemSimulationSpace
{
    Local = 0,
    World = 1,
};

// Stands for the engine's particle system. Nothing is simulated headless: the main module's
// duration, start lifetime (also as a range between two constants) and start delay are kept as
// set, emission is a switch, and the live particles are what SetParticles last stored (the host
// or a test plays the simulation). The live store is sized once to maxParticles, so batch reads
// and writes do not allocate. Main thread only.
class ParticleSystem final : public Component
{
public:
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<Component>();
        d.Field("duration", &ParticleSystem::duration)
            .Field("startLifetimeMultiplier", &ParticleSystem::startLifetimeMultiplier)
            .Field("startLifetimeConstantMin", &ParticleSystem::startLifetimeConstantMin)
            .Field("startLifetimeConstantMax", &ParticleSystem::startLifetimeConstantMax)
            .Field("startDelayMultiplier", &ParticleSystem::startDelayMultiplier)
            .Field("emissionEnabled", &ParticleSystem::emissionEnabled)
            .Field("maxParticles", &ParticleSystem::maxParticles)
            .Field("simulationSpace", &ParticleSystem::simulationSpace);
    }

    ParticleSystem() = default;

    // Live particles now.
    int particleCount() const { return static_cast<int>(m_Particles.size()); }
    // Copies up to `size` live particles into `out`, oldest first; returns how many.
    int GetParticles(Particle* out, int size) const;
    // The first `size` of `particles` become the live ones, cut to maxParticles; a negative size
    // counts as 0.
    void SetParticles(const Particle* particles, int size);

    float duration = 5;
    float startLifetimeMultiplier = 5;
    // The start lifetime when it is a random value between two constants.
    float startLifetimeConstantMin = 5;
    float startLifetimeConstantMax = 5;
    float startDelayMultiplier = 0;
    bool emissionEnabled = true;
    int maxParticles = 1000;
    ParticleSystemSimulationSpace simulationSpace = ParticleSystemSimulationSpace::Local;

private:
    std::vector<Particle> m_Particles;
};

}  // namespace Engine
