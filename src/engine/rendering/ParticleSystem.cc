// ParticleSystem: the live particle store behind the batch read and write.
#include "kestrel/engine/rendering/ParticleSystem.h"

#include <algorithm>

namespace Engine
{

int ParticleSystem::GetParticles(Particle* out, int size) const
{
    const int count = std::clamp(size, 0, particleCount());
    std::copy_n(m_Particles.data(), count, out);
    return count;
}

void ParticleSystem::SetParticles(const Particle* particles, int size)
{
    const int count = std::clamp(size, 0, std::max(maxParticles, 0));
    // Reserving the whole store once keeps later writes of any count from allocating.
    if (m_Particles.capacity() < static_cast<size_t>(count))
    {
        m_Particles.reserve(static_cast<size_t>(std::max(maxParticles, count)));
    }
    m_Particles.assign(particles, particles + count);
}

}  // namespace Engine
