// GzipCompressor: gzip-compresses the asset index files the pipeline publishes.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace Pack
{

// One gzip member with no file name and a zero time stamp, so the same index always gives the
// same bytes (and the same CRC-32 in its published name). The system only unpacks
// (framework/asset/Gzip).
class GzipCompressor
{
public:
    GzipCompressor() = delete;

    // Fails with IOException when zlib does.
    static std::vector<uint8_t> Compress(std::span<const uint8_t> bytes);
};

}  // namespace Pack
