// BinaryWriter: each value is assembled in a small array and handed to the stream in one write.
#include "kestrel/framework/asset/BinaryWriter.h"

#include <limits>

#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/Stream.h"

namespace VEX::Kestrel::Core::Asset
{

namespace
{

template <class T>
void WriteLittleEndian(Stream& output, T value)
{
    using U = std::make_unsigned_t<T>;
    U bits = static_cast<U>(value);
    uint8_t bytes[sizeof(T)];
    for (size_t i = 0; i < sizeof(T); ++i)
    {
        bytes[i] = static_cast<uint8_t>(bits >> (8 * i));
    }
    output.Write(bytes, static_cast<int>(sizeof(T)));
}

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

BinaryWriter::BinaryWriter(Stream& output) : m_Output(output) {}

void BinaryWriter::WriteByte(uint8_t value)
{
    m_Output.WriteByte(value);
}

void BinaryWriter::WriteInt32(int32_t value)
{
    WriteLittleEndian(m_Output, value);
}

void BinaryWriter::WriteUInt32(uint32_t value)
{
    WriteLittleEndian(m_Output, value);
}

void BinaryWriter::WriteInt64(int64_t value)
{
    WriteLittleEndian(m_Output, value);
}

void BinaryWriter::Write7BitEncodedInt(int32_t value)
{
    uint8_t bytes[5];
    m_Output.Write(bytes, EncodeVarint(static_cast<uint32_t>(value), bytes));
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
    if (text.size() <= sizeof(buffer) - 5)
    {
        for (char c : text)
        {
            buffer[n++] = static_cast<uint8_t>(c);
        }
        m_Output.Write(buffer, n);
        return;
    }
    m_Output.Write(buffer, n);
    m_Output.Write(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int>(text.size()));
}

}  // namespace VEX::Kestrel::Core::Asset
