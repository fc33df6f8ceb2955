// Crc32's argument checks, text encodings and stream loop; the byte loop is the fastest routine of
// Crc32Paths that this processor runs.
#include "kestrel/framework/core/Crc32.h"

#include <cstring>
#include <memory>

#include "kestrel/framework/core/Crc32Paths.h"
#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/Stream.h"
#include "kestrel/framework/core/Utility.Text.h"

namespace VEX::Kestrel::Core::Algorithm
{

namespace
{

inline uint32_t Update(uint32_t state, const uint8_t* data, size_t size)
{
    // The choice runs once, on the first call from any thread; initialization of a static local is
    // thread-safe, so later calls only read the pointer.
    static const Crc32Paths::UpdateFn s_Update = Crc32Paths::Best();
    // An empty input leaves the state unchanged and never reaches the routine, so data may be null
    // when size is 0, as it can be for an empty span.
    return size == 0 ? state : s_Update(state, data, size);
}

// Appends cp in encoding to out (at most 4 bytes); returns the bytes written.
size_t Encode(char32_t cp, Crc32::Encoding encoding, uint8_t* out)
{
    switch (encoding)
    {
        case Crc32::Encoding::Ascii:
            out[0] = cp < 0x80 ? static_cast<uint8_t>(cp) : '?';
            return 1;
        case Crc32::Encoding::Latin1:
            out[0] = cp < 0x100 ? static_cast<uint8_t>(cp) : '?';
            return 1;
        case Crc32::Encoding::Utf32LE:
            for (int k = 0; k < 4; ++k)
            {
                out[k] = static_cast<uint8_t>(cp >> (8 * k));
            }
            return 4;
        case Crc32::Encoding::Utf16LE:
        case Crc32::Encoding::Utf16BE:
        {
            char16_t units[2];
            size_t n = 1;
            if (cp < 0x10000)
            {
                units[0] = static_cast<char16_t>(cp);
            }
            else
            {
                // Code points from 0x10000 up need a surrogate pair: the upper 10 of the remaining
                // 20 bits go in the first unit, the lower 10 in the second. U+1F600 leaves 0xF600,
                // which gives 0xD83D and 0xDE00.
                units[0] = static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
                units[1] = static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
                n = 2;
            }
            bool big = encoding == Crc32::Encoding::Utf16BE;
            for (size_t u = 0; u < n; ++u)
            {
                // The low byte goes second for big-endian and first otherwise, whatever the
                // processor's own byte order: 0xD83D is written D8 3D or 3D D8.
                out[2 * u + (big ? 1 : 0)] = static_cast<uint8_t>(units[u]);
                out[2 * u + (big ? 0 : 1)] = static_cast<uint8_t>(units[u] >> 8);
            }
            return 2 * n;
        }
        // Sum handles UTF-8 before it transcodes, so this case shares the throw below with values
        // outside the enum.
        case Crc32::Encoding::Utf8:
            break;
    }
    throw ArgumentException("Unknown encoding.", "encoding");
}

void CheckRange(size_t size, int offset, int length)
{
    if (offset < 0)
    {
        throw ArgumentOutOfRangeException("offset");
    }
    // The sum is taken in 64 bits because two large ints could overflow. With 10 bytes, offset 10
    // and length 0 pass, while offset 11 and length 0 fail for "length".
    if (length < 0 || static_cast<int64_t>(offset) + length > static_cast<int64_t>(size))
    {
        throw ArgumentOutOfRangeException("length");
    }
}

}  // namespace

uint32_t Crc32::Sum(std::span<const uint8_t> buffer)
{
    return HashFinal(Update(HashInit(), buffer.data(), buffer.size()));
}

uint32_t Crc32::Sum(const std::vector<uint8_t>* buffer)
{
    if (buffer == nullptr)
    {
        throw ArgumentNullException("buffer");
    }
    return Sum(std::span<const uint8_t>(*buffer));
}

uint32_t Crc32::Sum(std::span<const uint8_t> buffer, int offset, int length)
{
    CheckRange(buffer.size(), offset, length);
    return HashFinal(Update(HashInit(), buffer.data() + offset, static_cast<size_t>(length)));
}

uint32_t Crc32::Sum(const std::vector<uint8_t>* buffer, int offset, int length)
{
    if (buffer == nullptr)
    {
        throw ArgumentNullException("buffer");
    }
    return Sum(std::span<const uint8_t>(*buffer), offset, length);
}

uint32_t Crc32::Sum(const char* text, Encoding encoding)
{
    if (text == nullptr)
    {
        throw ArgumentNullException("text");
    }
    // The view ends at the first zero byte; text with embedded zeros has to come in as a
    // string_view.
    return Sum(std::string_view(text), encoding);
}

uint32_t Crc32::Sum(std::string_view text, Encoding encoding)
{
    if (encoding == Encoding::Utf8)
    {
        // The bytes go in as they stand, with no decoding or copy.
        return Sum(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    }
    // Transcoded in small pieces so no copy of the whole text is made.
    uint8_t chunk[256];
    size_t used = 0;
    uint32_t value = HashInit();
    for (size_t i = 0; i < text.size();)
    {
        // Flushes once fewer than 4 bytes are free, the most Encode writes for one character. At
        // used = 252 a four-byte character still fits exactly.
        if (used > sizeof chunk - 4)
        {
            value = Update(value, chunk, used);
            used = 0;
        }
        // The loop header has no increment: NextCodePoint has to move i past the character it
        // read.
        used += Encode(Utility::Text::NextCodePoint(text, i), encoding, chunk + used);
    }
    // Takes in what the last flush left over. For empty text nothing is pending, so the result is
    // the complement of the initial value, 0.
    return HashFinal(Update(value, chunk, used));
}

uint32_t Crc32::Sum(Stream* inputStream)
{
    if (inputStream == nullptr)
    {
        throw ArgumentNullException("inputStream");
    }
    return Sum(*inputStream);
}

uint32_t Crc32::Sum(Stream& inputStream)
{
    if (!inputStream.CanRead())
    {
        throw InvalidOperationException("Input stream is not readable.");
    }
    uint8_t* buffer = InternalBuffer();
    uint32_t value = HashInit();
    int n;
    // A short read is fine: only the n bytes delivered are hashed, and the checksum does not
    // depend on where the data is split. Zero or a negative count ends the loop.
    while ((n = inputStream.Read(buffer, InternalBufferSize)) > 0)
    {
        value = Update(value, buffer, static_cast<size_t>(n));
    }
    return HashFinal(value);
}

uint32_t Crc32::HashCore(uint32_t value, const uint8_t* array, int offset, int length)
{
    // The length is tested before array + offset is formed, so a zero or negative length returns
    // value without touching array.
    return length <= 0 ? value : Update(value, array + offset, static_cast<size_t>(length));
}

uint32_t Crc32::HashCore(uint32_t value, std::span<const uint8_t> bytes)
{
    return Update(value, bytes.data(), bytes.size());
}

uint8_t* Crc32::InternalBuffer()
{
    // Allocated on a thread's first stream checksum and freed when the thread ends. The contents
    // last only until the next stream Sum on the same thread, so callers must not keep the
    // pointer.
    thread_local std::unique_ptr<uint8_t[]> s_InternalBuffer;
    if (!s_InternalBuffer)
    {
        s_InternalBuffer = std::make_unique<uint8_t[]>(InternalBufferSize);
    }
    return s_InternalBuffer.get();
}

}  // namespace VEX::Kestrel::Core::Algorithm
