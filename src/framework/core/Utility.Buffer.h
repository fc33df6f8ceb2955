// Utility::Buffer: comparing byte ranges and writing bytes as hexadecimal text.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace VEX::Kestrel::Core::Utility
{

// The pointer forms take a buffer that may be none and fail for its name then; the span forms are
// the same checks without that one.
class Buffer
{
public:
    // Whether length bytes from offsetA equal length bytes from offsetB. A negative length fails for
    // "length"; a range outside its buffer for "offsetA" or "offsetB".
    static bool BufferCompare(std::span<const uint8_t> bufferA, int offsetA, std::span<const uint8_t> bufferB,
                              int offsetB, int length);
    static bool BufferCompare(const std::vector<uint8_t>* bufferA, int offsetA,
                              const std::vector<uint8_t>* bufferB, int offsetB, int length);
    // Whether all of bufferA equals lengthB bytes from offsetB. A negative lengthB fails for "lengthB";
    // a range outside bufferB for "offsetB".
    static bool BufferCompare(std::span<const uint8_t> bufferA, std::span<const uint8_t> bufferB, int offsetB,
                              int lengthB);
    static bool BufferCompare(const std::vector<uint8_t>* bufferA, const std::vector<uint8_t>* bufferB,
                              int offsetB, int lengthB);

    // Two hexadecimal digits per byte, upper case when capitalLetters. A negative length fails for
    // "length"; a non-empty range reaching outside the buffer fails with IndexOutOfRangeException
    // before anything is read.
    static std::string ToHexString(bool capitalLetters, std::span<const uint8_t> buffer);
    static std::string ToHexString(bool capitalLetters, const std::vector<uint8_t>* buffer);
    static std::string ToHexString(bool capitalLetters, std::span<const uint8_t> buffer, int offset,
                                   int length);
    static std::string ToHexString(bool capitalLetters, const std::vector<uint8_t>* buffer, int offset,
                                   int length);
};

}  // namespace VEX::Kestrel::Core::Utility
