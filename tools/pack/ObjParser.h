// ObjParser: turns a Wavefront OBJ source into the engine's mesh.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "kestrel/engine/rendering/Mesh.h"

namespace Pack
{

// Reads "v x y z [w]", "vt u [v [w]]", "vn x y z" and "f" with corners "v", "v/vt", "v//vn" or
// "v/vt/vn" (1-based, or negative counting back from the last one read); "o", "g", "s",
// "mtllib", comments and blank lines are ignored. Polygons are fan-triangulated. Faces after
// "usemtl <name>" go to that material's sub-mesh, sub-meshes in the order of their first face
// (faces before any "usemtl" first). Corners that repeat the same v/vt/vn share one vertex.
// OBJ is right-handed with counter-clockwise front faces; the engine is left-handed with
// clockwise ones, so x is negated (positions and normals) and each face's corners reversed: the
// model keeps its shape (not mirrored) and the side that faced out still does. Normals come from the file
// when every corner names one, else they are recalculated; uv likewise or none. Anything else (an unknown
// statement, a bad number, an index of nothing, a face mixing corner forms, fewer than three corners) throws
// FormatException "<origin>:<line>: <reason>.".
class ObjParser
{
public:
    ObjParser() = delete;

    static std::unique_ptr<Engine::Mesh> Parse(std::string_view text, const std::string& origin,
                                               std::string meshName);
};

}  // namespace Pack
