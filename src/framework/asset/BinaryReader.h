// BinaryReader: little-endian integers and varint-length-prefixed UTF-8 strings from a stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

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

    uint8_t ReadByte()
    {
        Require(1);
        return m_Buffer[m_Pos++];
    }
    int32_t ReadInt32() { return ReadLittleEndian<int32_t>(); }
    uint32_t ReadUInt32() { return ReadLittleEndian<uint32_t>(); }
    int64_t ReadInt64() { return ReadLittleEndian<int64_t>(); }
    std::string ReadString();
    int32_t Read7BitEncodedInt();

    Stream& BaseStream() { return m_Input; }
    // Bytes left to read when the stream can tell, else -1.
    int64_t Remaining() const;
    // How many of count items of at least minItemSize bytes each the bytes left can hold (0 for a
    // count of 0 or less): the most a caller may reserve room for. Asks the stream only when the
    // buffered bytes do not already hold them all; a stream that cannot tell bounds it by the
    // buffered bytes.
    size_t CapacityFor(int64_t count, int64_t minItemSize) const;

private:
    template <class T>
    T ReadLittleEndian()
    {
        Require(sizeof(T));
        using U = std::make_unsigned_t<T>;
        U bits = 0;
        for (size_t i = 0; i < sizeof(T); ++i)
        {
            bits |= static_cast<U>(static_cast<U>(m_Buffer[m_Pos + i]) << (8 * i));
        }
        m_Pos += sizeof(T);
        return static_cast<T>(bits);
    }
    // Makes at least n bytes available in the buffer (n <= its size) or fails at the end.
    void Require(size_t n)
    {
        if (m_End - m_Pos < n)
        {
            Refill(n);
        }
    }
    void Refill(size_t n);
    int32_t Read7BitEncodedIntSlow();
    std::string ReadStringAcrossFills(size_t size);
    // Refills the buffer; false at the end of the stream.
    bool Fill();

    Stream& m_Input;
    // Large enough that reading an index file takes few calls into the stream.
    static constexpr size_t BufferSize = 64 * 1024;
    std::vector<uint8_t> m_Buffer;
    size_t m_Pos = 0;
    size_t m_End = 0;
};

}  // namespace VEX::Kestrel::Core::Asset
