// ParticleConstrainer: the velocity lock.
#include "kestrel/ui/ParticleConstrainer.h"

#include <algorithm>

#include "kestrel/engine/object/GameObject.h"

namespace KTOV_Lumen::Slot
{

// Finds the particle system once and sizes the buffer that LateUpdate reuses every frame. Each
// LateUpdate reads the particles into it, zeroes the chosen velocity axes and writes them back.
void ParticleConstrainer::Start()
{
    m_ParticleSystem = GetComponent<Engine::ParticleSystem>();
    if (m_ParticleSystem)
    {
        // A negative maximum would turn into a huge size_t, so it is raised to 0.
        m_ParticleArray.resize(static_cast<size_t>(std::max(m_ParticleSystem->maxParticles, 0)));
    }
}

void ParticleConstrainer::LateUpdate()
{
    Engine::ParticleSystem* ps = m_ParticleSystem.Get();
    if (ps == nullptr)
    {
        return;
    }
    const int count = ps->GetParticles(m_ParticleArray.data(), static_cast<int>(m_ParticleArray.size()));
    for (int i = 0; i < count; ++i)
    {
        Engine::Vector3& v = m_ParticleArray[static_cast<size_t>(i)].velocity;
        v.x = m_NoXVelocity ? 0 : v.x;
        v.y = m_NoYVelocity ? 0 : v.y;
        v.z = m_NoZVelocity ? 0 : v.z;
    }
    // The changes were made in the buffer and take effect only once written back.
    ps->SetParticles(m_ParticleArray.data(), count);
}

}  // namespace KTOV_Lumen::Slot
