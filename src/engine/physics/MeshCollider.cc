// MeshCollider: the hierarchy kept per mesh version, the ray brought into the mesh's space, and
// the hit's surface fields from the triangle found.
#include "kestrel/engine/physics/MeshCollider.h"

#include "kestrel/engine/object/Transform.h"
#include "kestrel/engine/physics/ObjectSpace.h"
#include "kestrel/engine/physics/RaycastHit.h"

namespace Engine
{

void MeshCollider::SetSharedMesh(Mesh* mesh)
{
    m_Mesh = mesh;
    if (mesh == nullptr)
    {
        m_Bvh.reset();
    }
    // Only the record of what the hierarchy was built for is cleared; building waits for the next
    // ray cast that needs it.
    m_BvhMesh = 0;
}

// The hierarchy is cached across const calls and rebuilt when the mesh's id or version differs. A
// rebuild frees the old one, so the returned reference must not be kept.
const MeshBvh& MeshCollider::Hierarchy(const Mesh& mesh) const
{
    if (!m_Bvh || m_BvhMesh != mesh.id() || m_BvhVersion != mesh.version())
    {
        m_Bvh = std::make_unique<MeshBvh>(mesh.vertices(), mesh.triangles());
        // Recorded after the build, so if building throws, the next call tries again.
        m_BvhMesh = mesh.id();
        m_BvhVersion = mesh.version();
    }
    return *m_Bvh;
}

bool MeshCollider::Intersect(const Ray& ray, float maxDistance, RaycastHit& hitInfo) const
{
    const Mesh* mesh = m_Mesh.Get();
    if (mesh == nullptr)
    {
        return false;
    }
    const MeshBvh& bvh = Hierarchy(*mesh);
    const Matrix4x4 worldToLocal = transform()->worldToLocalMatrix();
    const detail::LocalRay local = detail::ToLocal(worldToLocal, ray);
    MeshBvh::Hit hit;
    // The limit goes in unscaled and hit.t comes back as a world distance, so the local direction
    // must not be normalized. At an object scale of 2, a unit direction becomes 0.5 long and t = 6
    // still means 6 world units.
    if (!bvh.Raycast(mesh->vertices(), mesh->triangles(), local.origin, local.direction, maxDistance, hit))
    {
        return false;
    }
    const std::vector<int>& indices = mesh->triangles();
    const size_t first = 3 * static_cast<size_t>(hit.triangle);
    const size_t ia = static_cast<size_t>(indices[first]);
    const size_t ib = static_cast<size_t>(indices[first + 1]);
    const size_t ic = static_cast<size_t>(indices[first + 2]);
    const std::vector<Vector3>& p = mesh->vertices();
    hitInfo.distance = hit.t;
    hitInfo.point = ray.GetPoint(hit.t);
    hitInfo.normal = detail::NormalToWorld(worldToLocal, Vector3::Cross(p[ib] - p[ia], p[ic] - p[ia]));
    hitInfo.triangleIndex = hit.triangle;
    // The three weights sum to 1: u = 0.25 and v = 0.25 leave 0.5 for the first corner.
    const float w0 = 1 - hit.u - hit.v;
    hitInfo.barycentricCoordinate = {w0, hit.u, hit.v};
    const std::vector<Vector2>& uv = mesh->uv();
    // Without texture coordinates the field keeps what the caller passed in.
    if (!uv.empty())
    {
        hitInfo.textureCoord = uv[ia] * w0 + uv[ib] * hit.u + uv[ic] * hit.v;
    }
    return true;
}

}  // namespace Engine
