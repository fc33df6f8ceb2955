// Buffer: every range is checked in 64-bit arithmetic so offset + length cannot overflow.
#include "kestrel/framework/core/Utility.Buffer.h"

#include <cstring>

#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/StringBuilder.h"
#include "kestrel/framework/core/StringBuilderCache.h"

namespace VEX::Kestrel::Core::Utility
{

namespace
{

// Compares byte ranges and writes bytes as hexadecimal text. The pointer overloads go through
// Required, which throws for null and otherwise yields a span, and then call the span overloads,
// where the range checks are. Outside expects a length that is not negative, so its callers reject
// negative lengths first. An empty range that starts right at the end of the buffer counts as
// inside.
bool Outside(std::span<const uint8_t> buffer, int offset, int length)
{
    // Widening offset makes the whole sum 64-bit: 2147483647 + 1 gives 2147483648 instead of
    // overflowing an int.
    return offset < 0 || static_cast<int64_t>(offset) + length > static_cast<int64_t>(buffer.size());
}

bool Equal(const uint8_t* a, const uint8_t* b, int length)
{
    // An empty span may have a null data pointer, which memcmp must not be given even for zero
    // bytes, so length 0 is answered first.
    return length == 0 || std::memcmp(a, b, static_cast<size_t>(length)) == 0;
}

std::span<const uint8_t> Required(const std::vector<uint8_t>* buffer, const char* name)
{
    if (buffer == nullptr)
    {
        throw ArgumentNullException(name);
    }
    return *buffer;
}

}  // namespace

bool Buffer::BufferCompare(std::span<const uint8_t> bufferA, int offsetA, std::span<const uint8_t> bufferB,
                           int offsetB, int length)
{
    // This has to come before the range checks: offset 8 with length -4 sums to 4 and would pass
    // as inside a 4-byte buffer.
    if (length < 0)
    {
        throw ArgumentOutOfRangeException("length", "Must be non-negative.");
    }
    if (Outside(bufferA, offsetA, length))
    {
        throw ArgumentOutOfRangeException("offsetA");
    }
    if (Outside(bufferB, offsetB, length))
    {
        throw ArgumentOutOfRangeException("offsetB");
    }
    return Equal(bufferA.data() + offsetA, bufferB.data() + offsetB, length);
}

bool Buffer::BufferCompare(const std::vector<uint8_t>* bufferA, int offsetA,
                           const std::vector<uint8_t>* bufferB, int offsetB, int length)
{
    // Separate statements fix the order, so when both buffers are null the exception names
    // bufferA.
    auto a = Required(bufferA, "bufferA");
    auto b = Required(bufferB, "bufferB");
    return BufferCompare(a, offsetA, b, offsetB, length);
}

bool Buffer::BufferCompare(std::span<const uint8_t> bufferA, std::span<const uint8_t> bufferB, int offsetB,
                           int lengthB)
{
    if (lengthB < 0)
    {
        throw ArgumentOutOfRangeException("lengthB", "Must be non-negative.");
    }
    if (Outside(bufferB, offsetB, lengthB))
    {
        throw ArgumentOutOfRangeException("offsetB");
    }
    // Tested after the range check, so a bad range throws even when the sizes differ. Past this
    // point lengthB is also bufferA's size, which keeps the comparison inside both.
    if (static_cast<size_t>(lengthB) != bufferA.size())
    {
        return false;
    }
    return Equal(bufferA.data(), bufferB.data() + offsetB, lengthB);
}

bool Buffer::BufferCompare(const std::vector<uint8_t>* bufferA, const std::vector<uint8_t>* bufferB,
                           int offsetB, int lengthB)
{
    auto a = Required(bufferA, "bufferA");
    auto b = Required(bufferB, "bufferB");
    return BufferCompare(a, b, offsetB, lengthB);
}

std::string Buffer::ToHexString(bool capitalLetters, std::span<const uint8_t> buffer)
{
    return ToHexString(capitalLetters, buffer, 0, static_cast<int>(buffer.size()));
}

std::string Buffer::ToHexString(bool capitalLetters, const std::vector<uint8_t>* buffer)
{
    // Required returns a span, so this picks the span overload and does not call itself.
    return ToHexString(capitalLetters, Required(buffer, "buffer"));
}

// With length 0 both the range check and the loop are skipped, so the result is empty whatever the
// offset.
std::string Buffer::ToHexString(bool capitalLetters, std::span<const uint8_t> buffer, int offset, int length)
{
    if (length < 0)
    {
        throw ArgumentOutOfRangeException("length", "Must be non-negative.");
    }
    // Checked up front rather than at the first byte outside, so nothing outside is ever read.
    if (length > 0 && Outside(buffer, offset, length))
    {
        throw IndexOutOfRangeException();
    }
    const char* digits = capitalLetters ? "0123456789ABCDEF" : "0123456789abcdef";
    auto sb = StringBuilderCache::Acquire(256);
    for (int i = 0; i < length; ++i)
    {
        uint8_t b = buffer[static_cast<size_t>(offset + i)];
        // The high half goes first: 0xAF gives digit 10 and then digit 15, "AF" or "af".
        sb->Append(digits[b >> 4]);
        sb->Append(digits[b & 0xF]);
    }
    return StringBuilderCache::GetStringAndRelease(std::move(sb));
}

std::string Buffer::ToHexString(bool capitalLetters, const std::vector<uint8_t>* buffer, int offset,
                                int length)
{
    return ToHexString(capitalLetters, Required(buffer, "buffer"), offset, length);
}

}  // namespace VEX::Kestrel::Core::Utility
