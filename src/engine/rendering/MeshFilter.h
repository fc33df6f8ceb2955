// MeshFilter: the component that gives a game object its mesh.
#pragma once

#include <memory>

#include "kestrel/engine/object/Component.h"
#include "kestrel/engine/object/Ref.h"
#include "kestrel/engine/rendering/Mesh.h"

namespace Engine
{

// Stands for the engine's mesh filter. `sharedMesh` is the asset as assigned (scene files name
// it by resource path, field "m_Mesh"); `mesh` first replaces it by a copy of this filter's own
// (an empty mesh when there is none), once, as the engine instances it, so changing that changes
// this object only. The copy lives as long as the filter or until a later `mesh` copies another
// shared mesh.
class MeshFilter final : public Component
{
public:
    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<Component>();
        d.Field("m_Mesh", &MeshFilter::m_Mesh);
    }

    MeshFilter() = default;

    Mesh* sharedMesh() const { return m_Mesh.Get(); }
    void SetSharedMesh(Mesh* mesh) { m_Mesh = mesh; }
    Mesh* mesh();
    // Assigns without copying, as the engine does.
    void SetMesh(Mesh* mesh) { m_Mesh = mesh; }

private:
    Ref<Mesh> m_Mesh;
    std::unique_ptr<Mesh> m_Instance;
};

}  // namespace Engine
