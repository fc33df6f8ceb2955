// BinaryWriter: little-endian integers and varint-length-prefixed UTF-8 strings onto a stream.
#pragma once

#include <cstdint>
#include <string_view>

namespace VEX::Kestrel::Core
{
class Stream;
}

namespace VEX::Kestrel::Core::Asset
{

// Writes at the stream's position, unbuffered; the caller owns the stream and closes it.
// A string is its byte count as a base-128 varint (low group first, at most 5 bytes) and its bytes.
class BinaryWriter
{
public:
    explicit BinaryWriter(Stream& output);

    void WriteByte(uint8_t value);
    void WriteInt32(int32_t value);
    void WriteUInt32(uint32_t value);
    void WriteInt64(int64_t value);
    // text is written as given (UTF-8); more than 2^31-1 bytes fails with ArgumentException.
    void WriteString(std::string_view text);
    void Write7BitEncodedInt(int32_t value);

    Stream& BaseStream() { return m_Output; }

private:
    Stream& m_Output;
};

}  // namespace VEX::Kestrel::Core::Asset
