// Mesh: channel and index checks; sub-meshes are ranges of one index list.
#include "kestrel/engine/rendering/Mesh.h"

#include <atomic>
#include <cmath>

#include "kestrel/engine/object/EngineException.h"

namespace Engine
{

namespace
{

// Keeps a mesh's channels and index list consistent: a setter checks its input and throws before
// it changes a member. Vertices come first when a mesh is built, since the other channels and the
// indices are checked against their count; to go below an index in use, the triangles must be
// replaced first. Sub-meshes are adjoining ranges of one index list, so resizing one moves those
// after it. Changes to positions or triangles end by raising the version.
uint64_t NextMeshId()
{
    static std::atomic<uint64_t> s_Next{1};
    return s_Next.fetch_add(1, std::memory_order_relaxed);
}

template <class T>
void FollowCount(std::vector<T>& channel, size_t count, const T& pad)
{
    // An empty channel means the mesh has none, so it must stay empty rather than be padded.
    if (!channel.empty())
    {
        channel.resize(count, pad);
    }
}

}  // namespace

Mesh::Mesh(std::string name) : Object(std::move(name)), m_Id(NextMeshId()) {}

// The version is not copied and starts again at 1; the fresh id is what tells the copy from its
// source in a cache.
Mesh::Mesh(const Mesh& source)
    : Object(source.name()),
      m_Id(NextMeshId()),
      m_Vertices(source.m_Vertices),
      m_Normals(source.m_Normals),
      m_Uv(source.m_Uv),
      m_Colors(source.m_Colors),
      m_Indices(source.m_Indices),
      m_SubMeshes(source.m_SubMeshes),
      m_Bounds(source.m_Bounds),
      m_Dynamic(source.m_Dynamic)
{
}

void Mesh::CheckChannel(size_t count, const char* channel) const
{
    if (count != 0 && count != m_Vertices.size())
    {
        throw EngineException("Mesh '" + name() + "': " + channel + " has " + std::to_string(count) +
                              " entries for " + std::to_string(m_Vertices.size()) +
                              " vertices; it must have one per vertex or none.");
    }
}

void Mesh::CheckSubMesh(int submesh) const
{
    if (submesh < 0 || submesh >= subMeshCount())
    {
        throw EngineException("Mesh '" + name() + "': sub-mesh " + std::to_string(submesh) +
                              " is outside 0.." + std::to_string(subMeshCount() - 1) + ".");
    }
}

// The count is a parameter because SetVertices tests the kept indices against vertices not yet
// stored: with index 3 in use, three new vertices throw and four pass.
void Mesh::CheckIndices(const std::vector<int>& indices, size_t vertexCount) const
{
    for (int index : indices)
    {
        if (index < 0 || static_cast<size_t>(index) >= vertexCount)
        {
            throw EngineException("Mesh '" + name() + "': the triangle index " + std::to_string(index) +
                                  " is outside the " + std::to_string(vertexCount) + " vertices.");
        }
    }
}

void Mesh::CheckTriangles(const std::vector<int>& triangles) const
{
    if (triangles.size() % 3 != 0)
    {
        throw EngineException("Mesh '" + name() + "': the triangle index count " +
                              std::to_string(triangles.size()) + " is not a multiple of 3.");
    }
    CheckIndices(triangles, m_Vertices.size());
}

void Mesh::SetVertices(std::vector<Vector3> vertices)
{
    for (const Vector3& p : vertices)
    {
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
        {
            throw EngineException("Mesh '" + name() + "': a vertex position is not a finite number.");
        }
    }
    CheckIndices(m_Indices, vertices.size());
    const size_t count = vertices.size();
    m_Vertices = std::move(vertices);
    FollowCount(m_Normals, count, Vector3{});
    FollowCount(m_Uv, count, Vector2{});
    FollowCount(m_Colors, count, Color{});
    Changed();
}

void Mesh::SetNormals(std::vector<Vector3> normals)
{
    CheckChannel(normals.size(), "normals");
    m_Normals = std::move(normals);
}

void Mesh::SetUv(std::vector<Vector2> uv)
{
    CheckChannel(uv.size(), "uv");
    m_Uv = std::move(uv);
}

void Mesh::SetColors(std::vector<Color> colors)
{
    CheckChannel(colors.size(), "colors");
    m_Colors = std::move(colors);
}

void Mesh::SetSubMeshCount(int count)
{
    if (count < 1)
    {
        throw EngineException("Mesh '" + name() + "': the sub-mesh count must be at least 1.");
    }
    const size_t wanted = static_cast<size_t>(count);
    if (wanted < m_SubMeshes.size())
    {
        // Ranges adjoin in order, so cutting at the first dropped sub-mesh's start removes just
        // the dropped triangles: ranges of 3 and 6 indices reduced to one sub-mesh leave 3
        // indices.
        m_Indices.resize(m_SubMeshes[wanted].indexStart);
    }
    // Added sub-meshes are empty ranges at the end of the list, where their triangles can later be
    // inserted.
    m_SubMeshes.resize(wanted, SubMesh{m_Indices.size(), 0});
    Changed();
}

void Mesh::SetTriangles(std::vector<int> triangles, bool calculateBounds)
{
    CheckTriangles(triangles);
    // The size must be read before the move below empties the argument.
    m_SubMeshes.assign(1, SubMesh{0, triangles.size()});
    m_Indices = std::move(triangles);
    Changed();
    if (calculateBounds)
    {
        RecalculateBounds();
    }
}

std::vector<int> Mesh::GetTriangles(int submesh) const
{
    CheckSubMesh(submesh);
    const SubMesh& range = m_SubMeshes[static_cast<size_t>(submesh)];
    const auto first = m_Indices.begin() + static_cast<std::ptrdiff_t>(range.indexStart);
    return std::vector<int>(first, first + static_cast<std::ptrdiff_t>(range.indexCount));
}

void Mesh::SetTriangles(const std::vector<int>& triangles, int submesh, bool calculateBounds)
{
    CheckSubMesh(submesh);
    CheckTriangles(triangles);
    SubMesh& range = m_SubMeshes[static_cast<size_t>(submesh)];
    const auto first = m_Indices.begin() + static_cast<std::ptrdiff_t>(range.indexStart);
    m_Indices.erase(first, first + static_cast<std::ptrdiff_t>(range.indexCount));
    // The position is worked out again because the erase invalidated first.
    m_Indices.insert(m_Indices.begin() + static_cast<std::ptrdiff_t>(range.indexStart), triangles.begin(),
                     triangles.end());
    // Signed, as the range may shrink. With ranges of 3, 6 and 3 indices, giving sub-mesh 1 three
    // indices makes the shift -3, and sub-mesh 2 then starts at 6 instead of 9.
    const std::ptrdiff_t shift =
        static_cast<std::ptrdiff_t>(triangles.size()) - static_cast<std::ptrdiff_t>(range.indexCount);
    range.indexCount = triangles.size();
    for (size_t i = static_cast<size_t>(submesh) + 1; i < m_SubMeshes.size(); ++i)
    {
        m_SubMeshes[i].indexStart =
            static_cast<size_t>(static_cast<std::ptrdiff_t>(m_SubMeshes[i].indexStart) + shift);
    }
    Changed();
    if (calculateBounds)
    {
        RecalculateBounds();
    }
}

// Covers every vertex, including those no triangle uses, and leaves the version alone.
void Mesh::RecalculateBounds()
{
    if (m_Vertices.empty())
    {
        m_Bounds = Bounds();
        return;
    }
    Vector3 lo = m_Vertices.front();
    Vector3 hi = lo;
    for (const Vector3& p : m_Vertices)
    {
        lo = Vector3::Min(lo, p);
        hi = Vector3::Max(hi, p);
    }
    m_Bounds.SetMinMax(lo, hi);
}

void Mesh::RecalculateNormals()
{
    std::vector<Vector3> normals(m_Vertices.size());
    for (size_t i = 0; i + 2 < m_Indices.size(); i += 3)
    {
        const size_t a = static_cast<size_t>(m_Indices[i]);
        const size_t b = static_cast<size_t>(m_Indices[i + 1]);
        const size_t c = static_cast<size_t>(m_Indices[i + 2]);
        // Left at its full length so that the sums are weighted by area: edges (2,0,0) and (0,2,0)
        // give (0,0,4) for an area of 2. Vertices at the same position but with separate indices
        // are not blended.
        const Vector3 face = Vector3::Cross(m_Vertices[b] - m_Vertices[a], m_Vertices[c] - m_Vertices[a]);
        normals[a] += face;
        normals[b] += face;
        normals[c] += face;
    }
    for (Vector3& normal : normals)
    {
        normal.Normalize();
    }
    m_Normals = std::move(normals);
}

}  // namespace Engine
