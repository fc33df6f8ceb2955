// GzipBytes: gzip-compresses bytes for fixtures and benchmarks (the system itself only unpacks).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace KestrelTest
{

// One gzip member holding bytes; fails with std::runtime_error when zlib does.
std::vector<uint8_t> GzipBytes(std::span<const uint8_t> bytes);

}  // namespace KestrelTest
