// BinaryReader: a read-ahead buffer over the stream. Values and strings that fit the buffer are
// decoded and checked where they lie; a longer string is sized from the stream's remaining length
// when it has one, and grown as bytes arrive when it has none.
#include "kestrel/framework/asset/BinaryReader.h"

#include <algorithm>
#include <cstring>

#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/Stream.h"

namespace VEX::Kestrel::Core::Asset
{

namespace
{

bool IsValidUtf8(const uint8_t* s, size_t n)
{
    size_t i = 0;
    while (i < n)
    {
        // Eight ASCII bytes at a time: index strings are mostly ASCII paths.
        while (i + 8 <= n)
        {
            uint64_t word;
            std::memcpy(&word, s + i, 8);
            if (word & 0x8080808080808080ull)
            {
                break;
            }
            i += 8;
        }
        if (i >= n)
        {
            break;
        }
        uint8_t c = s[i];
        if (c < 0x80)
        {
            ++i;
            continue;
        }
        size_t len;
        uint32_t cp;
        if (c >= 0xC2 && c <= 0xDF)
        {
            len = 2;
            cp = c & 0x1F;
        }
        else if (c >= 0xE0 && c <= 0xEF)
        {
            len = 3;
            cp = c & 0x0F;
        }
        else if (c >= 0xF0 && c <= 0xF4)
        {
            len = 4;
            cp = c & 0x07;
        }
        else
        {
            return false;
        }
        if (i + len > n)
        {
            return false;
        }
        for (size_t k = 1; k < len; ++k)
        {
            uint8_t cc = s[i + k];
            if ((cc & 0xC0) != 0x80)
            {
                return false;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
        {
            return false;
        }
        i += len;
    }
    return true;
}

[[noreturn]] void ThrowBadUtf8()
{
    throw FormatException("The string is not valid UTF-8.");
}

}  // namespace

BinaryReader::BinaryReader(Stream& input) : m_Input(input), m_Buffer(BufferSize) {}

BinaryReader::~BinaryReader()
{
    size_t unread = m_End - m_Pos;
    if (unread == 0)
    {
        return;
    }
    try
    {
        if (m_Input.CanSeek())
        {
            m_Input.Seek(-static_cast<int64_t>(unread), SeekOrigin::Current);
        }
    }
    catch (...)
    {
        // A stream that cannot go back keeps the position past the read-ahead.
    }
}

bool BinaryReader::Fill()
{
    if (m_Pos > 0)
    {
        std::memmove(m_Buffer.data(), m_Buffer.data() + m_Pos, m_End - m_Pos);
        m_End -= m_Pos;
        m_Pos = 0;
    }
    int n = m_Input.Read(m_Buffer.data() + m_End, static_cast<int>(m_Buffer.size() - m_End));
    if (n <= 0)
    {
        return false;
    }
    m_End += static_cast<size_t>(n);
    return true;
}

void BinaryReader::Refill(size_t n)
{
    while (m_End - m_Pos < n)
    {
        if (!Fill())
        {
            throw EndOfStreamException();
        }
    }
}

int64_t BinaryReader::Remaining() const
{
    int64_t buffered = static_cast<int64_t>(m_End - m_Pos);
    if (!m_Input.CanSeek())
    {
        return -1;
    }
    return buffered + std::max<int64_t>(0, m_Input.Length() - m_Input.Position());
}

size_t BinaryReader::CapacityFor(int64_t count, int64_t minItemSize) const
{
    if (count <= 0)
    {
        return 0;
    }
    int64_t size = std::max<int64_t>(1, minItemSize);
    int64_t buffered = static_cast<int64_t>(m_End - m_Pos);
    if (count <= buffered / size)
    {
        return static_cast<size_t>(count);  // the bytes are already here: no need to ask the stream
    }
    int64_t remaining = Remaining();
    return static_cast<size_t>(std::min<int64_t>(count, (remaining >= 0 ? remaining : buffered) / size));
}

namespace
{

[[noreturn]] void ThrowBadVarint()
{
    throw FormatException("Too many bytes in what should have been a 7-bit encoded integer.");
}

}  // namespace

int32_t BinaryReader::Read7BitEncodedInt()
{
    if (m_End - m_Pos < 5)
    {
        return Read7BitEncodedIntSlow();
    }
    // All five bytes a varint may take are buffered: decode in place.
    const uint8_t* p = m_Buffer.data() + m_Pos;
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
    {
        uint8_t b = p[i];
        value |= static_cast<uint32_t>(b & 0x7F) << (7 * i);
        if ((b & 0x80) == 0)
        {
            m_Pos += static_cast<size_t>(i) + 1;
            return static_cast<int32_t>(value);
        }
    }
    uint8_t last = p[4];
    m_Pos += 5;
    if (last > 0x07)
    {
        // A fifth byte may carry only the top 3 bits of a non-negative 32-bit value.
        ThrowBadVarint();
    }
    return static_cast<int32_t>(value | (static_cast<uint32_t>(last) << 28));
}

int32_t BinaryReader::Read7BitEncodedIntSlow()
{
    uint32_t value = 0;
    for (int shift = 0; shift < 35; shift += 7)
    {
        uint8_t b = ReadByte();
        if (shift == 28 && b > 0x07)
        {
            ThrowBadVarint();
        }
        value |= static_cast<uint32_t>(b & 0x7F) << shift;
        if ((b & 0x80) == 0)
        {
            return static_cast<int32_t>(value);
        }
    }
    ThrowBadVarint();
}

std::string BinaryReader::ReadString()
{
    int32_t length = Read7BitEncodedInt();
    if (length == 0)
    {
        return {};
    }
    size_t size = static_cast<size_t>(length);
    if (m_End - m_Pos < size)
    {
        if (size > m_Buffer.size())
        {
            return ReadStringAcrossFills(size);
        }
        Refill(size);  // it fits the buffer: no need to ask the stream how much is left
    }
    // Checked where it lies, then copied once.
    const uint8_t* bytes = m_Buffer.data() + m_Pos;
    m_Pos += size;
    if (!IsValidUtf8(bytes, size))
    {
        ThrowBadUtf8();
    }
    return std::string(reinterpret_cast<const char*>(bytes), size);
}

std::string BinaryReader::ReadStringAcrossFills(size_t size)
{
    int64_t remaining = Remaining();
    if (remaining >= 0 && static_cast<int64_t>(size) > remaining)
    {
        throw EndOfStreamException();
    }
    std::string text;
    // Without a known length the string grows with the bytes that really arrive.
    text.reserve(remaining >= 0 ? size : std::min<size_t>(size, m_Buffer.size()));
    while (text.size() < size)
    {
        if (m_Pos == m_End && !Fill())
        {
            throw EndOfStreamException();
        }
        size_t n = std::min(size - text.size(), m_End - m_Pos);
        text.append(reinterpret_cast<const char*>(m_Buffer.data() + m_Pos), n);
        m_Pos += n;
    }
    if (!IsValidUtf8(reinterpret_cast<const uint8_t*>(text.data()), text.size()))
    {
        ThrowBadUtf8();
    }
    return text;
}

}  // namespace VEX::Kestrel::Core::Asset
