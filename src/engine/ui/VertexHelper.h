// VertexHelper: the builder a UI graphic fills with its mesh and its mesh effects rewrite.
#pragma once

#include <vector>

#include "kestrel/engine/math/Color32.h"
#include "kestrel/engine/math/Vector3.h"
#include "kestrel/engine/math/Vector4.h"
#include "kestrel/engine/ui/UIVertex.h"

namespace Engine
{

// Stands for the engine UI's vertex helper: indexed vertices and triangles. The triangle-list
// stream is every triangle's corners in order (six for a quad). Clear keeps the storage, so a
// builder reused for meshes of the same size allocates nothing. A mesh holds at most
// kMaxVertexCount vertices, which Graphic checks when it takes the mesh. Main thread only.
class VertexHelper
{
public:
    static constexpr int kMaxVertexCount = 65000;

    void Clear();
    int currentVertCount() const { return static_cast<int>(m_Vertices.size()); }
    int currentIndexCount() const { return static_cast<int>(m_Indices.size()); }

    // Throw EngineException for an index outside the vertices.
    void PopulateUIVertex(UIVertex& vertex, int index) const;
    void SetUIVertex(const UIVertex& vertex, int index);

    void AddVert(Vector3 position, Color32 color, Vector4 uv0);
    void AddVert(const UIVertex& vertex) { m_Vertices.push_back(vertex); }
    void AddTriangle(int index0, int index1, int index2);
    // Four corners and the two triangles (0, 1, 2) and (2, 3, 0) over them.
    void AddUIVertexQuad(const UIVertex (&quad)[4]);
    // Replaces the mesh with the stream's vertices, each triangle its own three.
    void AddUIVertexTriangleStream(const std::vector<UIVertex>& stream);
    // The mesh as a triangle-list stream, into stream (cleared first).
    void GetUIVertexStream(std::vector<UIVertex>& stream) const;

    const std::vector<UIVertex>& vertices() const { return m_Vertices; }
    const std::vector<int>& indices() const { return m_Indices; }

private:
    std::vector<UIVertex> m_Vertices;
    std::vector<int> m_Indices;
};

}  // namespace Engine
