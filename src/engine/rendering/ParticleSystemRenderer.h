// ParticleSystemRenderer: the renderer of a particle effect.
#pragma once

#include "engine/rendering/Renderer.h"

namespace Engine
{

class ParticleSystemRenderer : public Renderer
{
public:
    ParticleSystemRenderer() = default;
};

}  // namespace Engine
