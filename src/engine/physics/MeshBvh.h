// MeshBvh: a bounding-volume hierarchy over a mesh's triangles, for ray casts in the mesh's space.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "kestrel/engine/math/Vector3.h"

namespace Engine
{

// Built once per mesh version, in the mesh's own space, so it stays valid however the object
// moves. The build reads the triangles once, in mesh order, where neighbours share corners: each
// run of up to four consecutive triangles, each sharing a corner with the one before, becomes a
// leaf (a mesh stored out of order just gets smaller leaves). The leaves are sorted along a
// Morton curve of their centres (a counting sort) and paired level by level. So the build is one
// pass over the triangles and a sort of a quarter as many leaves, and a ray cast visits tens of
// nodes instead of every triangle. The hierarchy keeps only its nodes, in one flat array; a leaf
// names a range of the mesh's own triangles, which a ray cast reads from the mesh. A ray cast
// allocates nothing. Read-only after the build.
class MeshBvh
{
public:
    // The nearest hit: the ray parameter, the triangle's number in the mesh (its first index is
    // at 3 * triangle in the index list) and the weights of its second and third corners.
    struct Hit
    {
        float t = 0;
        int triangle = -1;
        float u = 0;
        float v = 0;
    };

    // Three indices per triangle, each below positions.size(); every position finite (Mesh
    // keeps them so).
    MeshBvh(std::span<const Vector3> positions, std::span<const int> indices);

    // The nearest front face that origin + t * direction meets with 0 <= t <= tMax, of the same
    // positions and indices the hierarchy was built from. Degenerate triangles (no area) are
    // never hit. On a tie in t, the lower triangle number, whatever order the nodes are visited in.
    bool Raycast(std::span<const Vector3> positions, std::span<const int> indices, const Vector3& origin,
                 const Vector3& direction, float tMax, Hit& hit) const;

    size_t nodeCount() const { return m_NodeCount; }

private:
    // An internal node (count 0) has the children `first` and `first + 1`; a leaf holds the
    // `count` triangles from number `first`.
    struct Node
    {
        float lo[3];
        uint32_t first;
        float hi[3];
        uint32_t count;
    };

    std::unique_ptr<Node[]> m_Nodes;
    size_t m_NodeCount = 0;
    uint32_t m_Root = 0;
};

}  // namespace Engine
