// ByteBuffer: a growable byte writer and reader: integers little-endian, floats and doubles
// byte-reversed, strings with a 16-bit length.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kestrel/framework/core/MemoryStream.h"

namespace Net
{

// ByteBuffer() writes into a growable stream; ByteBuffer(data) reads data. Reads past the end
// fail with EndOfStreamException, lengths read from the data are checked against what remains.
// After Close every operation fails. Not thread-safe.
class ByteBuffer
{
public:
    ByteBuffer();
    explicit ByteBuffer(std::span<const uint8_t> data);
    ~ByteBuffer();
    ByteBuffer(const ByteBuffer&) = delete;
    ByteBuffer& operator=(const ByteBuffer&) = delete;

    void WriteByte(uint8_t v);
    void WriteShort(int16_t v);
    void WriteInt(int32_t v);
    void WriteLong(int64_t v);
    void WriteFloat(float v);
    void WriteDouble(double v);
    void WriteBytes(std::span<const uint8_t> v);
    // The UTF-8 byte count as an unsigned 16-bit value, then the bytes; a text of more than
    // 65535 bytes fails for "v" (its count would not fit).
    void WriteString(std::string_view v);

    uint8_t ReadByte();
    int32_t ReadInt();
    uint16_t ReadShort();
    int64_t ReadLong();
    float ReadFloat();
    double ReadDouble();
    std::string ReadString();
    // A 32-bit length, then that many bytes.
    std::vector<uint8_t> ReadBytes();
    std::vector<uint8_t> ReadBytes(int len);

    void Flush() {}
    // Everything written, as a new array.
    std::vector<uint8_t> ToBytes();
    void Close();

private:
    VEX::Kestrel::Core::MemoryStream& Writer();
    VEX::Kestrel::Core::MemoryStream& Reader();
    void ReadExactly(uint8_t* into, size_t count);
    template <class T>
    void WriteLittleEndian(T v);
    template <class T>
    T ReadLittleEndian();

    std::unique_ptr<VEX::Kestrel::Core::MemoryStream> stream;
    bool writer = false;
    bool reader = false;
};

}  // namespace Net
