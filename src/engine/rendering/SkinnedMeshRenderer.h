// SkinnedMeshRenderer: the renderer of a mesh deformed by bones.
#pragma once

#include <vector>

#include "kestrel/engine/object/Ref.h"
#include "kestrel/engine/object/Transform.h"
#include "kestrel/engine/rendering/Mesh.h"
#include "kestrel/engine/rendering/Renderer.h"

namespace Engine
{

// Stands for the engine's skinned mesh renderer, as data: its mesh and the bone transforms;
// nothing is skinned. Scene fields "m_Mesh" (a resource path) and "m_Bones" (object paths).
class SkinnedMeshRenderer final : public Renderer
{
public:
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<Renderer>();
        d.Field("m_Mesh", &SkinnedMeshRenderer::m_Mesh).Field("m_Bones", &SkinnedMeshRenderer::m_Bones);
    }

    SkinnedMeshRenderer() = default;

    Mesh* sharedMesh() const { return m_Mesh.Get(); }
    void SetSharedMesh(Mesh* mesh) { m_Mesh = mesh; }
    // Destroyed bones read as null.
    std::vector<Transform*> bones() const { return Resolve(m_Bones); }
    void SetBones(const std::vector<Transform*>& bones) { m_Bones.assign(bones.begin(), bones.end()); }

private:
    Ref<Mesh> m_Mesh;
    std::vector<Ref<Transform>> m_Bones;
};

}  // namespace Engine
