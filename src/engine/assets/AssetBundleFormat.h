// AssetBundleFormat: the byte layout of the engine's asset-bundle container, and its reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace Engine
{

// What an asset of a bundle becomes when it is loaded.
enum class AssetType : uint8_t
{
    TextAsset = 1,         // text and bytes (scripts, tables, JSON, plain text)
    ScriptableObject = 2,  // a data asset: its JSON settings, {"type": ..., "fields": {...}}
                           // (layout in ScriptableObject.h)
    Mesh = 3,              // a mesh (layout in MeshFormat.h)
};

// The container, all integers little-endian:
//
//   offset  size  field
//   0       4     magic "KABN"
//   4       4     format version, 1
//   8       4     asset count N
//   12      ...   N table entries, in order:
//                   2   name length L, 1 to 1024
//                   L   name bytes (UTF-8; no NUL; unique within the bundle)
//                   1   type tag (AssetType)
//                   4   data length D
//   ...     ...   the data of entry 0, entry 1, ... entry N-1, back to back; nothing after it.
//
// A bundle inside a resource file starts at a byte offset of that file (the loader asks for 8);
// the bytes before it are not the container's. Every count and length is checked against the
// bytes that remain before anything is made, so a damaged container fails cleanly.
namespace AssetBundleFormat
{

inline constexpr char kMagic[4] = {'K', 'A', 'B', 'N'};
inline constexpr uint32_t kVersion = 1;
inline constexpr size_t kMaxNameLength = 1024;

struct Entry
{
    std::string name;
    AssetType type;
    size_t dataOffset;  // from the container's first byte
    size_t dataLength;
};

// The entries of a container, or the reason it is damaged (error set, entries empty).
struct ParseResult
{
    std::vector<Entry> entries;
    std::string error;
};

ParseResult Parse(std::span<const uint8_t> container);

// Whether a tag names a type this engine can load.
bool IsKnownType(uint8_t tag);

}  // namespace AssetBundleFormat

}  // namespace Engine
