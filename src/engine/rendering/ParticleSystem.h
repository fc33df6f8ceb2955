// ParticleSystem: a particle effect's timing and emission switch as data.
#pragma once

#include "kestrel/engine/object/Component.h"

namespace Engine
{

// Stands for the engine's particle system. Nothing is simulated headless: the main module's
// duration and the start lifetime and start delay multipliers are kept as set, and emission
// is a switch.
class ParticleSystem final : public Component
{
public:
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<Component>();
        d.Field("duration", &ParticleSystem::duration)
            .Field("startLifetimeMultiplier", &ParticleSystem::startLifetimeMultiplier)
            .Field("startDelayMultiplier", &ParticleSystem::startDelayMultiplier)
            .Field("emissionEnabled", &ParticleSystem::emissionEnabled);
    }

    ParticleSystem() = default;

    float duration = 5;
    float startLifetimeMultiplier = 5;
    float startDelayMultiplier = 0;
    bool emissionEnabled = true;
};

}  // namespace Engine
