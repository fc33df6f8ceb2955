// Gzip: the gzip-compressed asset index files through zlib: unpacking with a cap on the output,
// and packing for the content pipeline.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace VEX::Kestrel::Core
{
class Stream;
}

namespace VEX::Kestrel::Core::Asset
{

// The installer and remote indexes arrive gzip-compressed; their unpacked size comes from outside
// data, so it is capped instead of trusted.
class Gzip
{
public:
    Gzip() = delete;

    // Inflates every gzip member from input's position to its end onto output. Damaged or
    // truncated data fails with FormatException; more than maxOutputSize bytes of output fails
    // with FormatException before the excess is written.
    static void Decompress(Stream& input, Stream& output, int64_t maxOutputSize);
    // One gzip member with no file name and a zero time stamp, so the same bytes always give the
    // same file (and the same CRC-32 in a published index's name). Fails with IOException when
    // zlib does.
    static std::vector<uint8_t> Compress(std::span<const uint8_t> bytes);
};

}  // namespace VEX::Kestrel::Core::Asset
