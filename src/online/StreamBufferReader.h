// StreamBufferReader: the binary reader of a stream buffer: little-endian values read straight
// from its memory stream, so the stream's position is always the next unread byte.
#pragma once

#include <cstdint>
#include <vector>

namespace VEX::Kestrel::Core
{
class Stream;
}

namespace CustomDataStruct
{

// Unbuffered on purpose: a stream buffer is repositioned often (SetPosition, ResetStream) and a
// read-ahead would hand out stale bytes. Data that ends early fails with EndOfStreamException.
class StreamBufferReader
{
public:
    explicit StreamBufferReader(VEX::Kestrel::Core::Stream& input) : m_Input(input) {}

    uint8_t ReadByte();
    int16_t ReadInt16();
    uint16_t ReadUInt16();
    int32_t ReadInt32();
    uint32_t ReadUInt32();
    int64_t ReadInt64();
    // count bytes; a negative count fails for "count", more than the stream holds at its end.
    std::vector<uint8_t> ReadBytes(int count);

    VEX::Kestrel::Core::Stream& BaseStream() { return m_Input; }

private:
    void ReadExactly(uint8_t* into, int count);
    template <class T>
    T ReadLittleEndian();

    VEX::Kestrel::Core::Stream& m_Input;
};

}  // namespace CustomDataStruct
