// GzipCompressor over zlib's deflate with a gzip wrapper (window bits 16 + MAX_WBITS).
#include "pack/GzipCompressor.h"

#include <zlib.h>

#include <algorithm>
#include <climits>

#include "framework/core/Exceptions.h"

namespace Pack
{

// Compresses a whole buffer in memory into one gzip stream, feeding zlib input slices and
// collecting its output in 64 KiB chunks until it reports the end.
std::vector<uint8_t> GzipCompressor::Compress(std::span<const uint8_t> bytes)
{
    // Zeroed allocator fields make zlib use its default allocator.
    z_stream zs{};
    if (deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    {
        throw VEX::Kestrel::Core::IOException("Cannot start gzip compression.");
    }
    std::vector<uint8_t> out;
    uint8_t chunk[64 * 1024];
    size_t offset = 0;
    int rc = Z_OK;
    do
    {
        // zlib counts in uInt, so large inputs go in slices.
        if (zs.avail_in == 0 && offset < bytes.size())
        {
            const size_t slice = std::min<size_t>(bytes.size() - offset, UINT_MAX / 2);
            zs.next_in = const_cast<Bytef*>(bytes.data() + offset);
            zs.avail_in = static_cast<uInt>(slice);
            offset += slice;
        }
        zs.next_out = chunk;
        zs.avail_out = sizeof chunk;
        // offset counts bytes handed over, so Z_FINISH starts with the last slice and repeats
        // until the output is drained. Empty input finishes on the first call and still gives a
        // valid gzip stream.
        rc = deflate(&zs, offset == bytes.size() ? Z_FINISH : Z_NO_FLUSH);
        if (rc == Z_STREAM_ERROR)
        {
            // z_stream has no destructor, so its state must be freed before throwing.
            deflateEnd(&zs);
            throw VEX::Kestrel::Core::IOException("gzip compression failed.");
        }
        out.insert(out.end(), chunk, chunk + (sizeof chunk - zs.avail_out));
    } while (rc != Z_STREAM_END);
    deflateEnd(&zs);
    return out;
}

}  // namespace Pack
