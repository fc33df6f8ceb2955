// ParticleSystemRenderer: the renderer of a particle effect.
#pragma once

#include "kestrel/engine/rendering/Renderer.h"

namespace Engine
{

class ParticleSystemRenderer : public Renderer
{
public:
    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<Renderer>();
    }

    ParticleSystemRenderer() = default;
};

}  // namespace Engine
