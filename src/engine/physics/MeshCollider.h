// MeshCollider: a mesh's triangles as the shape of an object, for physics queries.
#pragma once

#include <cstdint>
#include <memory>

#include "kestrel/engine/object/Ref.h"
#include "kestrel/engine/physics/Collider.h"
#include "kestrel/engine/physics/MeshBvh.h"
#include "kestrel/engine/rendering/Mesh.h"

namespace Engine
{

// Stands for the engine's mesh collider. Ray casts test the mesh in its own space: the ray is
// brought into the object's space, so the hierarchy over the triangles depends on the mesh alone
// and stays valid while the object moves, turns or scales; it is built on the first query after
// the mesh changes (by the mesh's id and version) and dropped when the mesh is unset. Without a
// mesh the collider is never hit; faces are hit from their front only. Scene field "m_Mesh" (a
// resource path).
class MeshCollider final : public Collider
{
public:
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<Collider>();
        d.Field("m_Mesh", &MeshCollider::m_Mesh)
            .Property("sharedMesh", &MeshCollider::sharedMesh, &MeshCollider::SetSharedMesh);
    }

    MeshCollider() = default;

    Mesh* sharedMesh() const { return m_Mesh.Get(); }
    // Null drops the hierarchy; a mesh has it built again on the next query.
    void SetSharedMesh(Mesh* mesh);

protected:
    bool Intersect(const Ray& ray, float maxDistance, RaycastHit& hitInfo) const override;

private:
    // The hierarchy of the current mesh version, built when missing or stale.
    const MeshBvh& Hierarchy(const Mesh& mesh) const;

    Ref<Mesh> m_Mesh;
    mutable std::unique_ptr<MeshBvh> m_Bvh;
    mutable uint64_t m_BvhMesh = 0;
    mutable uint64_t m_BvhVersion = 0;
};

}  // namespace Engine
