// BinaryWriter: little-endian integers and varint-length-prefixed UTF-8 strings onto a stream.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace VEX::Kestrel::Core
{
class Stream;
}

namespace VEX::Kestrel::Core::Asset
{

// Writes at the stream's position, unbuffered; the caller owns the stream and closes it. Over a
// byte array it appends to the array instead (the fast way to build a whole file in memory).
// A string is its byte count as a base-128 varint (low group first, at most 5 bytes) and its bytes.
class BinaryWriter
{
public:
    explicit BinaryWriter(Stream& output);
    explicit BinaryWriter(std::vector<uint8_t>& output);

    void WriteByte(uint8_t value);
    void WriteInt32(int32_t value);
    void WriteUInt32(uint32_t value);
    void WriteInt64(int64_t value);
    // text is written as given (UTF-8); more than 2^31-1 bytes fails with ArgumentException.
    void WriteString(std::string_view text);
    void Write7BitEncodedInt(int32_t value);

private:
    template <class T>
    void WriteLittleEndian(T value);
    void Put(const uint8_t* bytes, size_t count);

    Stream* m_Output = nullptr;
    std::vector<uint8_t>* m_Bytes = nullptr;
};

}  // namespace VEX::Kestrel::Core::Asset
