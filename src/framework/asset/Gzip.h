// Gzip: unpacks the gzip-compressed asset index files through zlib, with a cap on the output.
#pragma once

#include <cstdint>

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
};

}  // namespace VEX::Kestrel::Core::Asset
