// Algorithm::Crc32: the standard CRC-32 (reflected polynomial 0xEDB88320, initial value all ones,
// final complement; the one of zlib, ZIP and PNG) over byte arrays, ranges, text and streams.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace VEX::Kestrel::Core
{

class Stream;

namespace Algorithm
{

namespace Crc32Detail
{

constexpr std::array<uint32_t, 256> MakeTable()
{
    std::array<uint32_t, 256> table{};
    for (uint32_t n = 0; n < 256; ++n)
    {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k)
        {
            c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
        }
        table[n] = c;
    }
    return table;
}

}  // namespace Crc32Detail

// Checksums for the asset indexes, downloaded files and the game channel's frames. Every function
// may run on any thread; the stream form reads through a 4096-byte buffer kept per thread.
class Crc32
{
public:
    // The text encodings Sum(text, encoding) can checksum a UTF-8 text in. A character that the
    // encoding cannot hold becomes '?'; bytes that are not valid UTF-8 count as U+FFFD.
    enum class Encoding
    {
        Utf8,
        Utf16LE,
        Utf16BE,
        Utf32LE,
        Ascii,
        Latin1
    };

    static constexpr int InternalBufferSize = 4096;
    static constexpr std::array<uint32_t, 256> Crc32Tab = Crc32Detail::MakeTable();

    static uint32_t Sum(std::span<const uint8_t> buffer);
    // Null fails for "buffer".
    static uint32_t Sum(const std::vector<uint8_t>* buffer);
    // The length bytes from offset: a negative offset fails for "offset", a negative length or a
    // range beyond the buffer for "length".
    static uint32_t Sum(std::span<const uint8_t> buffer, int offset, int length);
    static uint32_t Sum(const std::vector<uint8_t>* buffer, int offset, int length);
    // The text's bytes in encoding; null fails for "text".
    static uint32_t Sum(const char* text, Encoding encoding = Encoding::Utf8);
    static uint32_t Sum(std::string_view text, Encoding encoding = Encoding::Utf8);
    // Everything from the stream's position to its end; leaves the stream at its end, open.
    // Null fails for "inputStream"; an unreadable stream with "Input stream is not readable.".
    static uint32_t Sum(Stream* inputStream);
    static uint32_t Sum(Stream& inputStream);

    static uint32_t HashInit() { return 0xFFFFFFFFu; }
    // Advances value over length bytes of array from offset; the caller checks the range.
    static uint32_t HashCore(uint32_t value, const uint8_t* array, int offset, int length);
    static uint32_t HashCore(uint32_t value, std::span<const uint8_t> bytes);
    static uint32_t HashFinal(uint32_t value) { return ~value; }

private:
    static uint8_t* InternalBuffer();
};

}  // namespace Algorithm

}  // namespace VEX::Kestrel::Core
