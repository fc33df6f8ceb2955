// BinaryWriter: each value is assembled in a small array and handed on in one write.
#include "kestrel/framework/asset/BinaryWriter.h"

#include <limits>

#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/Stream.h"

namespace VEX::Kestrel::Core::Asset
{

namespace
{

// Writes the low seven bits first and sets the top bit of every byte but the last, returning the
// number of bytes used. For 300 the loop stores 0xAC and leaves 2, so the result is AC 02; zero
// still takes one byte. out needs room for five bytes, the most that 32 bits fill in groups of
// seven.
int EncodeVarint(uint32_t value, uint8_t* out)
{
    int n = 0;
    while (value >= 0x80)
    {
        out[n++] = static_cast<uint8_t>(value | 0x80);
        value >>= 7;
    }
    out[n++] = static_cast<uint8_t>(value);
    return n;
}

}  // namespace

BinaryWriter::BinaryWriter(Stream& output) : m_Output(&output) {}

BinaryWriter::BinaryWriter(std::vector<uint8_t>& output) : m_Bytes(&output) {}

void BinaryWriter::Put(const uint8_t* bytes, size_t count)
{
    // Each constructor sets exactly one of the two pointers, so a null m_Bytes means that m_Output
    // is the target.
    if (m_Bytes)
    {
        m_Bytes->insert(m_Bytes->end(), bytes, bytes + count);
        return;
    }
    // Callers never pass more than a string's checked length.
    m_Output->Write(bytes, static_cast<int>(count));
}

template <class T>
void BinaryWriter::WriteLittleEndian(T value)
{
    using U = std::make_unsigned_t<T>;
    // Shifting an unsigned copy brings in no sign bits, and taking the bytes by value gives the
    // same output on any host: 0x01020304 goes out as 04 03 02 01.
    U bits = static_cast<U>(value);
    uint8_t bytes[sizeof(T)];
    for (size_t i = 0; i < sizeof(T); ++i)
    {
        bytes[i] = static_cast<uint8_t>(bits >> (8 * i));
    }
    Put(bytes, sizeof(T));
}

void BinaryWriter::WriteByte(uint8_t value)
{
    Put(&value, 1);
}

void BinaryWriter::WriteInt32(int32_t value)
{
    WriteLittleEndian(value);
}

void BinaryWriter::WriteUInt32(uint32_t value)
{
    WriteLittleEndian(value);
}

void BinaryWriter::WriteInt64(int64_t value)
{
    WriteLittleEndian(value);
}

void BinaryWriter::Write7BitEncodedInt(int32_t value)
{
    uint8_t bytes[5];
    Put(bytes, static_cast<size_t>(EncodeVarint(static_cast<uint32_t>(value), bytes)));
}

void BinaryWriter::WriteString(std::string_view text)
{
    if (text.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
    {
        throw ArgumentException("The string is too long to be written.", "text");
    }
    // Small strings go out in one write with their length.
    uint8_t buffer[256];
    int n = EncodeVarint(static_cast<uint32_t>(text.size()), buffer);
    // Five bytes are held back for the length prefix, so a text of up to 251 bytes fits in the
    // buffer; a longer one goes out as two writes.
    if (text.size() <= sizeof(buffer) - 5)
    {
        for (char c : text)
        {
            buffer[n++] = static_cast<uint8_t>(c);
        }
        Put(buffer, static_cast<size_t>(n));
        return;
    }
    Put(buffer, static_cast<size_t>(n));
    Put(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

}  // namespace VEX::Kestrel::Core::Asset
