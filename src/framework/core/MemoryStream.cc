// MemoryStream: m_Length is the logical length; an owned array is kept exactly that long.
#include "kestrel/framework/core/MemoryStream.h"

#include <algorithm>
#include <cstring>

#include "kestrel/framework/core/Exceptions.h"

namespace VEX::Kestrel::Core
{

MemoryStream::MemoryStream() = default;

// m_Owned is declared before m_Length, so its size is read after the bytes have moved in.
MemoryStream::MemoryStream(std::vector<uint8_t> bytes)
    : m_Owned(std::move(bytes)), m_Length(static_cast<int64_t>(m_Owned.size()))
{
}

MemoryStream::MemoryStream(std::span<const uint8_t> buffer)
    // Never written through: CanWrite is false for this stream.
    : m_External(const_cast<uint8_t*>(buffer.data())),
      m_ExternalSize(static_cast<int64_t>(buffer.size())),
      m_Length(m_ExternalSize),
      m_Writable(false),
      m_Growable(false)
{
}

MemoryStream::MemoryStream(std::span<uint8_t> buffer, bool writable)
    : m_External(buffer.data()),
      m_ExternalSize(static_cast<int64_t>(buffer.size())),
      m_Length(m_ExternalSize),
      m_Writable(writable),
      m_Growable(false)
{
}

uint8_t* MemoryStream::Data()
{
    // Chosen by m_Growable and fetched anew for each use, since resizing the owned array may move
    // its bytes.
    return m_Growable ? m_Owned.data() : m_External;
}

const uint8_t* MemoryStream::Data() const
{
    return m_Growable ? m_Owned.data() : m_External;
}

void MemoryStream::EnsureOpen() const
{
    if (!m_Open)
    {
        throw InvalidOperationException("Cannot access a closed stream.");
    }
}

int64_t MemoryStream::Length() const
{
    EnsureOpen();
    return m_Length;
}

int64_t MemoryStream::Position() const
{
    EnsureOpen();
    return m_Position;
}

int64_t MemoryStream::Seek(int64_t offset, SeekOrigin origin)
{
    EnsureOpen();
    m_Position = SeekTarget(offset, origin, m_Position, m_Length);
    return m_Position;
}

// Callers check the sign of length and writability first; m_Length changes only once the storage
// step has succeeded.
void MemoryStream::Resize(int64_t length)
{
    if (m_Growable)
    {
        m_Owned.resize(static_cast<size_t>(length));
    }
    else if (length > m_ExternalSize)
    {
        throw NotSupportedException("Memory stream is not expandable.");
    }
    else if (length > m_Length)
    {
        // Clears what an earlier, longer content left behind: after shrinking from 10 to 4,
        // growing to 8 zeroes bytes 4 to 7.
        std::memset(m_External + m_Length, 0, static_cast<size_t>(length - m_Length));
    }
    m_Length = length;
}

void MemoryStream::SetLength(int64_t length)
{
    EnsureOpen();
    if (length < 0)
    {
        throw ArgumentOutOfRangeException("value", "Must be non-negative.");
    }
    if (!CanWrite())
    {
        ThrowNotWritable();
    }
    Resize(length);
    // Shrinking pulls the position back to the new end (8 becomes 5 for length 5); growing leaves
    // it alone.
    m_Position = std::min(m_Position, m_Length);
}

void MemoryStream::Close()
{
    m_Open = false;
    m_Owned = {};
    m_External = nullptr;
    // ToArray and View do not check m_Open; with the length at zero they give an empty result
    // after Close.
    m_ExternalSize = m_Length = m_Position = 0;
}

std::vector<uint8_t> MemoryStream::ToArray() const
{
    const uint8_t* data = Data();
    return data ? std::vector<uint8_t>(data, data + m_Length) : std::vector<uint8_t>{};
}

std::span<const uint8_t> MemoryStream::View() const
{
    return {Data(), static_cast<size_t>(m_Length)};
}

int MemoryStream::ReadCore(uint8_t* buffer, int count)
{
    // The position may lie beyond the end, which would make the remaining count below negative.
    if (m_Position >= m_Length)
    {
        return 0;
    }
    int n = static_cast<int>(std::min<int64_t>(count, m_Length - m_Position));
    std::memcpy(buffer, Data() + m_Position, static_cast<size_t>(n));
    m_Position += n;
    return n;
}

// With length 4, position 6 and count 3, the length becomes 9 and bytes 6 to 8 are written. A
// fixed buffer that is too small throws before any byte or the position changes.
void MemoryStream::WriteCore(const uint8_t* buffer, int count)
{
    int64_t end = m_Position + count;
    if (end > m_Length)
    {
        // Fills a gap left by a position beyond the end with zeros.
        Resize(end);
    }
    // Data() must be called after Resize, which may have reallocated; memmove allows the source to
    // overlap a caller's buffer.
    std::memmove(Data() + m_Position, buffer, static_cast<size_t>(count));
    m_Position = end;
}

}  // namespace VEX::Kestrel::Core
