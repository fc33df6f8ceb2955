// StreamBufferReader: exact reads from the stream, assembled little-endian.
#include "kestrel/online/StreamBufferReader.h"

#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/Stream.h"

namespace CustomDataStruct
{

using namespace VEX::Kestrel::Core;

void StreamBufferReader::ReadExactly(uint8_t* into, int count)
{
    int done = 0;
    while (done < count)
    {
        // Read may give fewer bytes than asked, so the loop goes on from done: 8 wanted, 3 then 5
        // received.
        int n = m_Input.Read(into + done, count - done);
        // Without this an ended stream would loop forever. Bytes already taken are not put back.
        if (n <= 0)
        {
            throw EndOfStreamException();
        }
        done += n;
    }
}

template <class T>
T StreamBufferReader::ReadLittleEndian()
{
    uint8_t bytes[sizeof(T)];
    ReadExactly(bytes, sizeof(T));
    uint64_t value = 0;
    for (size_t i = 0; i < sizeof(T); ++i)
    {
        // The first byte is the lowest whatever the host's byte order: 0x34, 0x12 gives 0x1234.
        value |= static_cast<uint64_t>(bytes[i]) << (8 * i);
    }
    // Narrowing keeps the low bits, so signed types come out right: 0xFF, 0xFF is 65535 and
    // becomes -1 as int16_t.
    return static_cast<T>(value);
}

uint8_t StreamBufferReader::ReadByte()
{
    return ReadLittleEndian<uint8_t>();
}
int16_t StreamBufferReader::ReadInt16()
{
    return ReadLittleEndian<int16_t>();
}
uint16_t StreamBufferReader::ReadUInt16()
{
    return ReadLittleEndian<uint16_t>();
}
int32_t StreamBufferReader::ReadInt32()
{
    return ReadLittleEndian<int32_t>();
}
uint32_t StreamBufferReader::ReadUInt32()
{
    return ReadLittleEndian<uint32_t>();
}
int64_t StreamBufferReader::ReadInt64()
{
    return ReadLittleEndian<int64_t>();
}

std::vector<uint8_t> StreamBufferReader::ReadBytes(int count)
{
    if (count < 0)
    {
        throw ArgumentOutOfRangeException("count");
    }
    // Never allocate more than the stream still holds.
    int64_t remaining = m_Input.Length() - m_Input.Position();
    // Refused before anything is read, so the position does not move.
    if (count > remaining)
    {
        throw EndOfStreamException();
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(count));
    ReadExactly(bytes.data(), count);
    return bytes;
}

}  // namespace CustomDataStruct
