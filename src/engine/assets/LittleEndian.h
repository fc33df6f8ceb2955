// LittleEndian: reading and writing the little-endian integers and floats of the engine's binary
// asset formats.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace Engine
{

// Reads forward through bytes. It checks nothing: callers compare Remaining() with what they are
// about to read, so a damaged file is refused before any read or allocation.
class ByteCursor
{
public:
    explicit ByteCursor(std::span<const uint8_t> bytes) : m_Bytes(bytes) {}

    size_t Position() const { return m_Position; }
    size_t Remaining() const { return m_Bytes.size() - m_Position; }

    uint8_t U8() { return m_Bytes[m_Position++]; }
    uint16_t U16()
    {
        const uint16_t v = static_cast<uint16_t>(m_Bytes[m_Position] | (m_Bytes[m_Position + 1] << 8));
        m_Position += 2;
        return v;
    }
    uint32_t U32()
    {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
        {
            v |= static_cast<uint32_t>(m_Bytes[m_Position + i]) << (8 * i);
        }
        m_Position += 4;
        return v;
    }
    float F32() { return std::bit_cast<float>(U32()); }
    std::string Text(size_t n)
    {
        std::string s(reinterpret_cast<const char*>(m_Bytes.data() + m_Position), n);
        m_Position += n;
        return s;
    }

private:
    std::span<const uint8_t> m_Bytes;
    size_t m_Position = 0;
};

inline void PutU16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

inline void PutU32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
    {
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
}

inline void PutF32(std::vector<uint8_t>& out, float v)
{
    PutU32(out, std::bit_cast<uint32_t>(v));
}

}  // namespace Engine
