// Gzip: zlib's inflate with gzip framing (concatenated members are read one after the other), and
// deflate with a gzip wrapper.
#include "kestrel/framework/asset/Gzip.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <vector>

#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/Stream.h"
#include "kestrel/framework/core/Utility.Text.h"

namespace VEX::Kestrel::Core::Asset
{

namespace
{

// Streams gzip data through zlib in fixed-size chunks. Decompress pulls from one stream and pushes
// to another, holding only two buffers however large the data is, while Compress works from memory
// and returns the whole result. Both report failure by exception, and output that Decompress wrote
// before a failure stays in the output stream.
constexpr int ChunkSize = 64 * 1024;
// Adding 16 to the window bits makes zlib expect, or write, a gzip header and trailer instead of
// the zlib ones.
constexpr int GzipWindowBits = 16 + MAX_WBITS;

// Owns the inflate state so every exit path ends it.
struct Inflater
{
    Inflater()
    {
        if (inflateInit2(&stream, GzipWindowBits) != Z_OK)
        {
            throw FormatException("Cannot start the gzip decoder.");
        }
    }
    ~Inflater() { inflateEnd(&stream); }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    // Zeroed before inflateInit2 reads it: null allocator fields select zlib's own allocator.
    z_stream stream{};
};

[[noreturn]] void Damaged(const z_stream& stream)
{
    std::string why = stream.msg ? stream.msg : "unknown error";
    throw FormatException(Utility::Text::Format("The gzip data is damaged ({0}).", why));
}

}  // namespace

void Gzip::Decompress(Stream& input, Stream& output, int64_t maxOutputSize)
{
    std::vector<uint8_t> in(ChunkSize);
    std::vector<uint8_t> out(ChunkSize);
    Inflater inflater;
    z_stream& zs = inflater.stream;
    int64_t written = 0;
    bool inMember = false;  // inside a member whose end has not been seen
    bool sawMember = false;
    bool needInput = true;  // false while zlib may still hold output for the input it has
    while (true)
    {
        if (zs.avail_in == 0 && needInput)
        {
            int n = input.Read(in.data(), ChunkSize);
            if (n == 0)
            {
                break;
            }
            zs.next_in = in.data();
            zs.avail_in = static_cast<uInt>(n);
        }
        if (!inMember)
        {
            // The reset keeps next_in and avail_in, so bytes left over after one member's end
            // start the next one.
            if (sawMember && inflateReset(&zs) != Z_OK)
            {
                Damaged(zs);
            }
            inMember = true;
            sawMember = true;
        }
        zs.next_out = out.data();
        zs.avail_out = ChunkSize;
        int rc = inflate(&zs, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR)
        {
            Damaged(zs);
        }
        int64_t produced = ChunkSize - static_cast<int64_t>(zs.avail_out);
        // Subtracting avoids overflow in the sum. With a cap of 100000 and 65536 written, 34464
        // bytes remain, so a chunk of 40000 throws before it is written.
        if (produced > maxOutputSize - written)
        {
            throw FormatException(
                Utility::Text::Format("The unpacked data would be larger than {0} bytes.", maxOutputSize));
        }
        if (produced > 0)
        {
            output.Write(out.data(), static_cast<int>(produced));
            written += produced;
        }
        // A full output buffer may mean more is pending, so inflate runs again before any read. If
        // nothing was pending, it returns Z_BUF_ERROR with no input left, which is harmless.
        needInput = zs.avail_out != 0;
        if (rc == Z_STREAM_END)
        {
            inMember = false;
            needInput = true;
        }
        else if (rc == Z_BUF_ERROR && zs.avail_in != 0)
        {
            Damaged(zs);
        }
    }
    // Input ending inside a member is truncated; empty input fails here too.
    if (inMember || !sawMember)
    {
        throw FormatException("The gzip data ends early.");
    }
}

std::vector<uint8_t> Gzip::Compress(std::span<const uint8_t> bytes)
{
    z_stream zs{};
    if (deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, GzipWindowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    {
        throw IOException("Cannot start gzip compression.");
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
            // The cast only satisfies zlib's non-const pointer type; deflate does not write to its
            // input.
            zs.next_in = const_cast<Bytef*>(bytes.data() + offset);
            zs.avail_in = static_cast<uInt>(slice);
            offset += slice;
        }
        zs.next_out = chunk;
        zs.avail_out = sizeof chunk;
        // Z_FINISH starts once the last slice is handed over and repeats until the trailer is out.
        // Empty input finishes at once and still gives a valid member.
        rc = deflate(&zs, offset == bytes.size() ? Z_FINISH : Z_NO_FLUSH);
        if (rc == Z_STREAM_ERROR)
        {
            deflateEnd(&zs);
            throw IOException("gzip compression failed.");
        }
        out.insert(out.end(), chunk, chunk + (sizeof chunk - zs.avail_out));
    } while (rc != Z_STREAM_END);
    deflateEnd(&zs);
    return out;
}

}  // namespace VEX::Kestrel::Core::Asset
