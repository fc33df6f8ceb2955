// BinaryReader: little-endian integers and varint-length-prefixed UTF-8 strings from a stream.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace VEX::Kestrel::Core
{
class Stream;
}

namespace VEX::Kestrel::Core::Asset
{

// Reads from the stream's position through a read-ahead buffer; on destruction a seekable stream
// is put back just past the last byte consumed. The caller owns the stream and closes it.
// Data that ends early fails with EndOfStreamException; a varint of more than 5 bytes or above
// 2^31-1 and a string that is not valid UTF-8 fail with FormatException. A string's length is
// checked against the bytes the stream still holds before anything is allocated for it.
class BinaryReader
{
public:
    explicit BinaryReader(Stream& input);
    ~BinaryReader();

    BinaryReader(const BinaryReader&) = delete;
    BinaryReader& operator=(const BinaryReader&) = delete;

    uint8_t ReadByte();
    int32_t ReadInt32();
    uint32_t ReadUInt32();
    int64_t ReadInt64();
    std::string ReadString();
    int32_t Read7BitEncodedInt();

    Stream& BaseStream() { return m_Input; }
    // Bytes left to read when the stream can tell, else -1.
    int64_t Remaining() const;

private:
    template <class T>
    T ReadLittleEndian();
    // Makes at least n bytes available in the buffer (n <= its size) or fails at the end.
    void Require(size_t n);
    // Refills the buffer; false at the end of the stream.
    bool Fill();

    Stream& m_Input;
    std::array<uint8_t, 8192> m_Buffer{};
    size_t m_Pos = 0;
    size_t m_End = 0;
};

}  // namespace VEX::Kestrel::Core::Asset
