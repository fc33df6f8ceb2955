// MeshRenderer: the renderer of a mesh object.
#pragma once

#include "engine/rendering/Renderer.h"

namespace Engine
{

class MeshRenderer : public Renderer
{
public:
    MeshRenderer() = default;
};

}  // namespace Engine
