// MeshFormat: the byte layout of a mesh asset, its writer and its bounds-checked reader.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace Engine
{

class Mesh;

// A mesh asset (a bundle asset of type Mesh, or a built-in resource "<path>.mesh"), all integers
// and floats little-endian, floats IEEE single:
//
//   offset  size    field
//   0       4       magic "KMSH"
//   4       4       format version, 1
//   8       4       vertex count V
//   12      4       channels: bit 0 normals, bit 1 uv, bit 2 colours; other bits 0
//   16      4       sub-mesh count S, 1 to 65536
//   20      12 V    positions (x, y, z)
//   ...     12 V    normals (x, y, z), when bit 0 is set
//   ...     8 V     uv (u, v), when bit 1 is set
//   ...     16 V    colours (r, g, b, a), when bit 2 is set
//   ...     S times: 4 bytes index count I (a multiple of 3), then I indices of 4 bytes, each
//                   below V; the triangles of sub-mesh 0, 1, ... S-1
//   nothing after the last sub-mesh.
//
// Every count is checked against the bytes that remain before anything is allocated, every
// float must be finite, so a damaged asset fails cleanly and never yields a mesh that breaks
// the ray casts.
namespace MeshFormat
{

inline constexpr char kMagic[4] = {'K', 'M', 'S', 'H'};
inline constexpr uint32_t kVersion = 1;
inline constexpr uint32_t kMaxSubMeshes = 65536;

std::vector<uint8_t> Write(const Mesh& mesh);

// A mesh named `name`; throws EngineException "Mesh asset '<name>' is damaged: <reason>." when
// the bytes are not a mesh asset.
std::unique_ptr<Mesh> Read(const std::string& name, std::span<const uint8_t> bytes);

}  // namespace MeshFormat

}  // namespace Engine
