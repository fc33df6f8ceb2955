// ParticleSystemSortingOrder: draws a particle effect above the canvas it sits in.
#pragma once

#include "kestrel/engine/object/Ref.h"
#include "kestrel/engine/object/ScriptBehaviour.h"
#include "kestrel/engine/rendering/ParticleSystemRenderer.h"

namespace KTOV_Lumen::Slot
{

// When enabled, the own particle renderer's sorting order becomes its order at wake-up plus the
// order of the nearest canvas on the object or its parents; without a canvas it is left alone.
// Main thread only.
class ParticleSystemSortingOrder : public Engine::ScriptBehaviour
{
public:
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<Engine::ScriptBehaviour>();
    }

    ParticleSystemSortingOrder() = default;

protected:
    void Awake() override;
    void OnEnable() override;

private:
    Engine::Ref<Engine::ParticleSystemRenderer> m_Renderer;
    int m_DefaultSortingOrder = 0;
};

}  // namespace KTOV_Lumen::Slot
