// The argument checks shared by every stream; the streams themselves implement the *Core steps.
#include "kestrel/framework/core/Stream.h"

#include <climits>
#include <limits>

#include "kestrel/framework/core/Exceptions.h"

namespace VEX::Kestrel::Core
{

namespace
{

// Public reads and writes take one checked path: the arguments first, then whether the stream
// supports the operation, then the virtual step, which is skipped for a count of 0. The span and
// single-byte forms go through the pointer forms and so get the same checks. The seeking members
// and both steps throw unless a derived stream overrides them, and SeekTarget does the seek
// arithmetic for those that do.
void CheckBuffer(const uint8_t* buffer, int count)
{
    if (count < 0)
    {
        throw ArgumentOutOfRangeException("count", "Must be non-negative.");
    }
    if (buffer == nullptr && count > 0)
    {
        throw ArgumentNullException("buffer");
    }
}

}  // namespace

int Stream::Read(uint8_t* buffer, int count)
{
    CheckBuffer(buffer, count);
    if (!CanRead())
    {
        ThrowNotReadable();
    }
    return count == 0 ? 0 : ReadCore(buffer, count);
}

int Stream::Read(std::span<uint8_t> buffer)
{
    // A longer span is cut to INT_MAX, which is allowed because a read may return fewer bytes than
    // asked.
    int count = buffer.size() > static_cast<size_t>(INT_MAX) ? INT_MAX : static_cast<int>(buffer.size());
    return Read(buffer.data(), count);
}

int Stream::ReadByte()
{
    uint8_t value = 0;
    // The byte widens to int unsigned, so 0xFF gives 255 and cannot be taken for the end.
    return Read(&value, 1) == 1 ? value : -1;
}

void Stream::Write(const uint8_t* buffer, int count)
{
    CheckBuffer(buffer, count);
    if (!CanWrite())
    {
        ThrowNotWritable();
    }
    if (count > 0)
    {
        WriteCore(buffer, count);
    }
}

void Stream::Write(std::span<const uint8_t> buffer)
{
    const uint8_t* data = buffer.data();
    size_t left = buffer.size();
    // The body runs at least once, so an empty span still meets the CanWrite check. If a later
    // chunk throws, the earlier ones have already been handed to WriteCore.
    do
    {
        int chunk = left > static_cast<size_t>(INT_MAX) ? INT_MAX : static_cast<int>(left);
        Write(data, chunk);
        data += chunk;
        left -= static_cast<size_t>(chunk);
    } while (left > 0);
}

void Stream::WriteByte(uint8_t value)
{
    Write(&value, 1);
}

int64_t Stream::Length() const
{
    ThrowNotSeekable();
}

int64_t Stream::Position() const
{
    ThrowNotSeekable();
}

void Stream::SetPosition(int64_t position)
{
    if (position < 0)
    {
        throw ArgumentOutOfRangeException("value", "Must be non-negative.");
    }
    Seek(position, SeekOrigin::Begin);
}

int64_t Stream::Seek(int64_t, SeekOrigin)
{
    ThrowNotSeekable();
}

void Stream::SetLength(int64_t)
{
    ThrowNotSeekable();
}

int Stream::ReadCore(uint8_t*, int)
{
    ThrowNotReadable();
}

void Stream::WriteCore(const uint8_t*, int)
{
    ThrowNotWritable();
}

void Stream::ThrowNotSeekable()
{
    throw NotSupportedException("Stream does not support seeking.");
}

void Stream::ThrowNotReadable()
{
    throw NotSupportedException("Stream does not support reading.");
}

void Stream::ThrowNotWritable()
{
    throw NotSupportedException("Stream does not support writing.");
}

int64_t Stream::SeekTarget(int64_t offset, SeekOrigin origin, int64_t position, int64_t length)
{
    int64_t base = 0;
    switch (origin)
    {
        case SeekOrigin::Begin:
            base = 0;
            break;
        case SeekOrigin::Current:
            base = position;
            break;
        case SeekOrigin::End:
            base = length;
            break;
        default:
            throw ArgumentException("Invalid seek origin.", "origin");
    }
    // Compared by subtraction because the sum itself would overflow, which is undefined for signed
    // integers. With base 10, offsets above the maximum minus 10 are refused.
    if (offset > 0 && base > std::numeric_limits<int64_t>::max() - offset)
    {
        throw ArgumentOutOfRangeException("offset");
    }
    int64_t target = base + offset;
    // From base 10, offset -10 lands on 0 and is accepted; -11 throws.
    if (target < 0)
    {
        throw IOException("An attempt was made to move the position before the beginning of the stream.");
    }
    return target;
}

}  // namespace VEX::Kestrel::Core
