// GzipBytes over zlib's deflate with a gzip header (window bits 16 + MAX_WBITS).
#include "support/GzipBytes.h"

#include <zlib.h>

#include <stdexcept>

namespace KestrelTest
{

// Packs a byte span into one gzip member with a single deflate call, into a buffer sized up front
// from deflateBound, so there is no output loop.
std::vector<uint8_t> GzipBytes(std::span<const uint8_t> bytes)
{
    z_stream zs{};
    if (deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    {
        throw std::runtime_error("deflateInit2");
    }
    std::vector<uint8_t> out(deflateBound(&zs, static_cast<uLong>(bytes.size())) + 32);
    zs.next_in = const_cast<Bytef*>(bytes.data());
    zs.avail_in = static_cast<uInt>(bytes.size());
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    const int rc = deflate(&zs, Z_FINISH);
    // total_out is read before deflateEnd, and the spare room reserved above is trimmed off here.
    out.resize(zs.total_out);
    deflateEnd(&zs);
    if (rc != Z_STREAM_END)
    {
        throw std::runtime_error("deflate");
    }
    return out;
}

}  // namespace KestrelTest
