// VertexHelper: flat vertex and index arrays; the stream is expanded through the indices.
#include "kestrel/engine/ui/VertexHelper.h"

#include <string>

#include "kestrel/engine/object/EngineException.h"

namespace Engine
{

namespace
{

// Builds a mesh from two flat arrays: vertices, and indices that join them in threes. Reading or
// overwriting one vertex is bounds-checked here, while triangles are stored unchecked and resolved
// when the mesh is expanded into a stream. That expansion gives up sharing: a quad of 4 vertices
// and 6 indices becomes 6 vertices, and loading them back gives indices 0 to 5.
void CheckIndex(int index, int count)
{
    if (index < 0 || index >= count)
    {
        throw EngineException("Vertex index " + std::to_string(index) + " is outside the " +
                              std::to_string(count) + " vertices.");
    }
}

}  // namespace

void VertexHelper::Clear()
{
    m_Vertices.clear();
    m_Indices.clear();
}

void VertexHelper::PopulateUIVertex(UIVertex& vertex, int index) const
{
    CheckIndex(index, currentVertCount());
    vertex = m_Vertices[static_cast<size_t>(index)];
}

void VertexHelper::SetUIVertex(const UIVertex& vertex, int index)
{
    CheckIndex(index, currentVertCount());
    m_Vertices[static_cast<size_t>(index)] = vertex;
}

void VertexHelper::AddVert(Vector3 position, Color32 color, Vector4 uv0)
{
    // Normal, tangent and uv1 to uv3 keep the UIVertex defaults.
    UIVertex vertex;
    vertex.position = position;
    vertex.color = color;
    vertex.uv0 = uv0;
    m_Vertices.push_back(vertex);
}

void VertexHelper::AddTriangle(int index0, int index1, int index2)
{
    m_Indices.push_back(index0);
    m_Indices.push_back(index1);
    m_Indices.push_back(index2);
}

void VertexHelper::AddUIVertexQuad(const UIVertex (&quad)[4])
{
    // Taken before the corners go in, so it is the first corner's index: with 4 vertices already
    // present the triangles are (4, 5, 6) and (6, 7, 4).
    const int start = currentVertCount();
    for (const UIVertex& vertex : quad)
    {
        m_Vertices.push_back(vertex);
    }
    AddTriangle(start, start + 1, start + 2);
    AddTriangle(start + 2, start + 3, start);
}

void VertexHelper::AddUIVertexTriangleStream(const std::vector<UIVertex>& stream)
{
    Clear();
    m_Vertices.assign(stream.begin(), stream.end());
    m_Indices.resize(stream.size());
    for (size_t i = 0; i < stream.size(); ++i)
    {
        m_Indices[i] = static_cast<int>(i);
    }
}

void VertexHelper::GetUIVertexStream(std::vector<UIVertex>& stream) const
{
    stream.clear();
    for (int index : m_Indices)
    {
        // at() throws std::out_of_range for an index with no vertex; a negative one becomes a huge
        // size_t and is rejected too.
        stream.push_back(m_Vertices.at(static_cast<size_t>(index)));
    }
}

}  // namespace Engine
