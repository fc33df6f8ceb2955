// ResourceFile: a published resource file: an 8-byte head, then the asset-bundle container.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace Pack
{

// The asset loader opens a bundle 8 bytes into its resource file and never reads the head. The
// pipeline writes "KRES" and the container's length (32-bit little-endian) there, so a file can be
// told apart and checked for truncation by tools.
class ResourceFile
{
public:
    ResourceFile() = delete;

    static constexpr size_t kBundleOffset = 8;
    static constexpr char kMagic[4] = {'K', 'R', 'E', 'S'};

    static std::vector<uint8_t> Make(std::span<const uint8_t> container);
};

}  // namespace Pack
