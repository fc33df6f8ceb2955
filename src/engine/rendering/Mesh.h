// Mesh: geometry as data: vertex channels, triangles per sub-mesh, an identity caches can key on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kestrel/engine/math/Bounds.h"
#include "kestrel/engine/math/Color.h"
#include "kestrel/engine/math/Vector2.h"
#include "kestrel/engine/math/Vector3.h"
#include "kestrel/engine/object/Object.h"

namespace Engine
{

// Stands for the engine's mesh asset; nothing is uploaded anywhere. The triangles of all
// sub-meshes are kept as one index list, sub-mesh after sub-mesh, so `triangles()` and the
// triangle numbers of ray-cast hits count through every sub-mesh. Every index is below the
// vertex count, and normals, uv and colours are empty or one per vertex; a change that would
// break that throws EngineException and leaves the mesh as it was. Made from code, a bundle or a
// built-in resource, and owned by whoever made it. Main thread only.
class Mesh final : public Object
{
public:
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<Object>();
    }

    explicit Mesh(std::string name = {});
    // A copy of every channel and sub-mesh (an instance copy), with an identity of its own.
    Mesh(const Mesh& source);
    Mesh& operator=(const Mesh&) = delete;

    // Never reused in the process, unlike addresses, so a cache keyed by it cannot mistake a new
    // mesh for a destroyed one.
    uint64_t id() const { return m_Id; }
    // Changes whenever the positions or the triangles change (not for normals, uv or colours):
    // what geometry caches are built from.
    uint64_t version() const { return m_Version; }

    int vertexCount() const { return static_cast<int>(m_Vertices.size()); }
    const std::vector<Vector3>& vertices() const { return m_Vertices; }
    // Normals, uv and colours that are not empty follow the new vertex count (cut, or padded
    // with zeros and white). Throws when a triangle uses an index at or above the new count, or
    // for a position that is not finite (geometry queries rely on finite corners).
    void SetVertices(std::vector<Vector3> vertices);
    const std::vector<Vector3>& normals() const { return m_Normals; }
    void SetNormals(std::vector<Vector3> normals);
    const std::vector<Vector2>& uv() const { return m_Uv; }
    void SetUv(std::vector<Vector2> uv);
    const std::vector<Color>& colors() const { return m_Colors; }
    void SetColors(std::vector<Color> colors);

    int subMeshCount() const { return static_cast<int>(m_SubMeshes.size()); }
    // More sub-meshes start empty; fewer drop the last ones with their triangles. Throws below 1.
    void SetSubMeshCount(int count);
    // Every sub-mesh's triangles, three indices each.
    const std::vector<int>& triangles() const { return m_Indices; }
    // One sub-mesh holding all of them.
    void SetTriangles(std::vector<int> triangles, bool calculateBounds = true);
    std::vector<int> GetTriangles(int submesh) const;
    // Throws for a sub-mesh outside 0..subMeshCount-1, a count not a multiple of 3, or an index
    // outside 0..vertexCount-1. Setting triangles recalculates the bounds unless told not to, as
    // the engine does; setting vertices does not.
    void SetTriangles(const std::vector<int>& triangles, int submesh, bool calculateBounds = true);

    // The box of the vertices as last calculated (or set).
    const Bounds& bounds() const { return m_Bounds; }
    void SetBounds(const Bounds& bounds) { m_Bounds = bounds; }
    void RecalculateBounds();
    // Each vertex's normal: the sum of the normals of the triangles that use it, each as long as
    // twice the triangle's area (so bigger faces weigh more), made unit length. Vertices of no
    // triangle (or only degenerate ones) get a zero normal. Faces the engine's way: clockwise
    // seen from the side the normal points to.
    void RecalculateNormals();

    // A hint that the mesh changes often; nothing here depends on it.
    void MarkDynamic() { m_Dynamic = true; }
    bool isDynamic() const { return m_Dynamic; }

private:
    struct SubMesh
    {
        size_t indexStart = 0;
        size_t indexCount = 0;
    };

    void CheckChannel(size_t count, const char* channel) const;
    void CheckSubMesh(int submesh) const;
    void CheckIndices(const std::vector<int>& indices, size_t vertexCount) const;
    void CheckTriangles(const std::vector<int>& triangles) const;
    void Changed() { ++m_Version; }

    uint64_t m_Id;
    uint64_t m_Version = 1;
    std::vector<Vector3> m_Vertices;
    std::vector<Vector3> m_Normals;
    std::vector<Vector2> m_Uv;
    std::vector<Color> m_Colors;
    std::vector<int> m_Indices;
    std::vector<SubMesh> m_SubMeshes{SubMesh{}};
    Bounds m_Bounds;
    bool m_Dynamic = false;
};

}  // namespace Engine
