// MeshRenderer: the renderer of a mesh object; its mesh comes from the MeshFilter beside it.
#pragma once

#include "kestrel/engine/rendering/Renderer.h"

namespace Engine
{

class MeshRenderer : public Renderer
{
public:
    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<Renderer>();
    }

    MeshRenderer() = default;
};

}  // namespace Engine
