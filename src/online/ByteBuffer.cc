// ByteBuffer: byte-order helpers over a core memory stream.
#include "kestrel/online/ByteBuffer.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "kestrel/framework/core/Exceptions.h"

namespace Net
{

using namespace VEX::Kestrel::Core;

// Writes or reads a sequence of values in fixed byte orders, one direction per buffer. The
// constructor picks the direction, and the Writer and Reader guards throw for the other one or
// after Close. Integers pass through the little-endian templates, while floats and doubles are
// packed high byte first. Every read ends in ReadExactly, so it gets all its bytes or throws. The
// data carries no type marks, so values must be read in the order and widths they were written.
ByteBuffer::ByteBuffer() : stream(std::make_unique<MemoryStream>()), writer(true) {}

// The data is copied, so the caller's memory need not outlive the buffer.
ByteBuffer::ByteBuffer(std::span<const uint8_t> data)
    : stream(std::make_unique<MemoryStream>(std::vector<uint8_t>(data.begin(), data.end()))), reader(true)
{
}

ByteBuffer::~ByteBuffer() = default;

MemoryStream& ByteBuffer::Writer()
{
    if (!stream || !writer)
    {
        throw InvalidOperationException("The byte buffer has no writer.");
    }
    return *stream;
}

MemoryStream& ByteBuffer::Reader()
{
    if (!stream || !reader)
    {
        throw InvalidOperationException("The byte buffer has no reader.");
    }
    return *stream;
}

// Takes the lowest byte first by shifting, so the result does not depend on the machine's own byte
// order. WriteShort(-2) has the bits 0xFFFE and writes FE FF.
template <class T>
void ByteBuffer::WriteLittleEndian(T v)
{
    uint8_t bytes[sizeof(T)];
    auto bits = static_cast<std::make_unsigned_t<T>>(v);
    for (size_t i = 0; i < sizeof(T); ++i)
    {
        bytes[i] = static_cast<uint8_t>(bits >> (8 * i));
    }
    Writer().Write(bytes, sizeof(T));
}

// The inverse of WriteLittleEndian: byte i goes back to bit 8 * i. As int32_t, the bytes 01 02 00
// 00 give 0x0201, which is 513.
template <class T>
T ByteBuffer::ReadLittleEndian()
{
    uint8_t bytes[sizeof(T)];
    ReadExactly(bytes, sizeof(T));
    std::make_unsigned_t<T> bits = 0;
    for (size_t i = 0; i < sizeof(T); ++i)
    {
        bits = static_cast<std::make_unsigned_t<T>>(
            bits | (static_cast<std::make_unsigned_t<T>>(bytes[i]) << (8 * i)));
    }
    return static_cast<T>(bits);
}

void ByteBuffer::ReadExactly(uint8_t* into, size_t count)
{
    MemoryStream& input = Reader();
    // The whole count is checked before the first byte is taken, so a read that is too long leaves
    // the position where it was.
    if (static_cast<uint64_t>(input.Length() - input.Position()) < count)
    {
        throw EndOfStreamException();
    }
    size_t done = 0;
    while (done < count)
    {
        // Read takes an int count and may return fewer bytes than asked, hence the cap and the
        // loop.
        int n = input.Read(into + done, static_cast<int>(std::min<size_t>(count - done, INT32_MAX)));
        if (n <= 0)
        {
            throw EndOfStreamException();
        }
        done += static_cast<size_t>(n);
    }
}

void ByteBuffer::WriteByte(uint8_t v)
{
    Writer().WriteByte(v);
}
void ByteBuffer::WriteShort(int16_t v)
{
    WriteLittleEndian(v);
}
void ByteBuffer::WriteInt(int32_t v)
{
    WriteLittleEndian(v);
}
void ByteBuffer::WriteLong(int64_t v)
{
    WriteLittleEndian(v);
}

// The little-endian bytes of the value reversed, i.e. big-endian.
void ByteBuffer::WriteFloat(float v)
{
    uint32_t bits = std::bit_cast<uint32_t>(v);
    uint8_t bytes[4];
    for (int i = 0; i < 4; ++i)
    {
        // The shift runs from 24 down to 0: 1.0f has the bits 0x3F800000 and is written 3F 80 00
        // 00.
        bytes[i] = static_cast<uint8_t>(bits >> (8 * (3 - i)));
    }
    Writer().Write(bytes, 4);
}

void ByteBuffer::WriteDouble(double v)
{
    uint64_t bits = std::bit_cast<uint64_t>(v);
    uint8_t bytes[8];
    for (int i = 0; i < 8; ++i)
    {
        bytes[i] = static_cast<uint8_t>(bits >> (8 * (7 - i)));
    }
    Writer().Write(bytes, 8);
}

// Writes no length of its own. For the ReadBytes() that takes no argument, the writer must put the
// count in front with WriteInt.
void ByteBuffer::WriteBytes(std::span<const uint8_t> v)
{
    if (v.size() > static_cast<size_t>(INT32_MAX))
    {
        throw ArgumentOutOfRangeException("v");
    }
    Writer().Write(v.data(), static_cast<int>(v.size()));
}

void ByteBuffer::WriteString(std::string_view v)
{
    if (v.size() > UINT16_MAX)
    {
        throw ArgumentOutOfRangeException("v", "The text is longer than 65535 UTF-8 bytes.");
    }
    // The count comes after the size check, so a text that is too long writes nothing. "ab"
    // becomes 02 00 61 62.
    WriteLittleEndian(static_cast<uint16_t>(v.size()));
    Writer().Write(reinterpret_cast<const uint8_t*>(v.data()), static_cast<int>(v.size()));
}

uint8_t ByteBuffer::ReadByte()
{
    return ReadLittleEndian<uint8_t>();
}
int32_t ByteBuffer::ReadInt()
{
    return ReadLittleEndian<int32_t>();
}
// Unsigned, so string lengths above 32767 read back correctly; a WriteShort(-2) comes back as
// 65534.
uint16_t ByteBuffer::ReadShort()
{
    return ReadLittleEndian<uint16_t>();
}
int64_t ByteBuffer::ReadLong()
{
    return ReadLittleEndian<int64_t>();
}

float ByteBuffer::ReadFloat()
{
    uint8_t bytes[4];
    ReadExactly(bytes, 4);
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i)
    {
        // Each step moves the earlier bytes up by eight bits, so the first byte read ends as the
        // highest, matching WriteFloat.
        bits = (bits << 8) | bytes[i];
    }
    return std::bit_cast<float>(bits);
}

double ByteBuffer::ReadDouble()
{
    uint8_t bytes[8];
    ReadExactly(bytes, 8);
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i)
    {
        bits = (bits << 8) | bytes[i];
    }
    return std::bit_cast<double>(bits);
}

std::string ByteBuffer::ReadString()
{
    uint16_t length = ReadShort();
    MemoryStream& input = Reader();
    if (length > input.Length() - input.Position())
    {
        throw EndOfStreamException();
    }
    std::string text(length, '\0');
    ReadExactly(reinterpret_cast<uint8_t*>(text.data()), length);
    return text;
}

std::vector<uint8_t> ByteBuffer::ReadBytes()
{
    return ReadBytes(ReadInt());
}

std::vector<uint8_t> ByteBuffer::ReadBytes(int len)
{
    if (len < 0)
    {
        throw ArgumentOutOfRangeException("len");
    }
    MemoryStream& input = Reader();
    // Checked before the vector is made, so a wrong length in the data cannot cause a huge
    // allocation.
    if (len > input.Length() - input.Position())
    {
        throw EndOfStreamException();
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(len));
    ReadExactly(bytes.data(), bytes.size());
    return bytes;
}

std::vector<uint8_t> ByteBuffer::ToBytes()
{
    // Asks only for an open stream, not for a writer, so it works on a reading buffer too.
    if (!stream)
    {
        throw InvalidOperationException("The byte buffer is closed.");
    }
    return stream->ToArray();
}

void ByteBuffer::Close()
{
    // A second Close finds no stream and does nothing more.
    if (stream)
    {
        stream->Close();
        stream.reset();
    }
    writer = false;
    reader = false;
}

}  // namespace Net
