// ParticleConstrainer: zeroes chosen velocity axes of all live particles each frame.
#pragma once

#include <vector>

#include "kestrel/engine/object/Ref.h"
#include "kestrel/engine/object/ScriptBehaviour.h"
#include "kestrel/engine/rendering/ParticleSystem.h"

namespace KTOV_Lumen::Slot
{

// Works on its own object's particle system, after the frame's updates, through a buffer sized
// to the system's maximum count when it starts. Nothing without a system. Main thread only.
class ParticleConstrainer : public Engine::ScriptBehaviour
{
public:
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<Engine::ScriptBehaviour>();
        d.Field("m_NoXVelocity", &ParticleConstrainer::m_NoXVelocity)
            .Field("m_NoYVelocity", &ParticleConstrainer::m_NoYVelocity)
            .Field("m_NoZVelocity", &ParticleConstrainer::m_NoZVelocity);
    }

    ParticleConstrainer() = default;

    bool m_NoXVelocity = false;
    bool m_NoYVelocity = false;
    bool m_NoZVelocity = true;

protected:
    void Start() override;
    void LateUpdate() override;

private:
    Engine::Ref<Engine::ParticleSystem> m_ParticleSystem;
    std::vector<Engine::Particle> m_ParticleArray;
};

}  // namespace KTOV_Lumen::Slot
