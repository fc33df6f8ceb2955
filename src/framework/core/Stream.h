// Stream: the one abstraction for byte streams (memory, files, downloads, the asset indexes).
#pragma once

#include <cstdint>
#include <span>

namespace VEX::Kestrel::Core
{

enum class SeekOrigin
{
    Begin,
    Current,
    End
};

// A sequence of bytes read, written and positioned like a file; what a stream supports is told by
// CanRead, CanWrite and CanSeek, and an unsupported operation fails with NotSupportedException.
class Stream
{
public:
    virtual ~Stream() = default;

    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    virtual bool CanRead() const = 0;
    virtual bool CanWrite() const = 0;
    virtual bool CanSeek() const = 0;

    // Reads up to count bytes into buffer and returns how many were read: possibly fewer than
    // asked, 0 only at the end of the stream. Fails for "count" when negative, for "buffer" when
    // null with a positive count.
    int Read(uint8_t* buffer, int count);
    int Read(std::span<uint8_t> buffer);
    // The next byte, or -1 at the end of the stream.
    int ReadByte();

    // Writes all count bytes.
    void Write(const uint8_t* buffer, int count);
    void Write(std::span<const uint8_t> buffer);
    void WriteByte(uint8_t value);

    virtual int64_t Length() const;
    virtual int64_t Position() const;
    // A position past the end is allowed: reads there return 0, a write first fills the gap with zeros.
    virtual void SetPosition(int64_t position);
    // Returns the new position; a position before the start fails with IOException.
    virtual int64_t Seek(int64_t offset, SeekOrigin origin);
    // A position beyond the new length moves to the new end.
    virtual void SetLength(int64_t length);
    // Hands buffered bytes on to where the stream writes them.
    virtual void Flush() {}
    // Releases what the stream holds; afterwards it can neither read, write nor seek.
    virtual void Close() {}

protected:
    Stream() = default;

    // Called with a valid buffer and count > 0 on a readable stream.
    virtual int ReadCore(uint8_t* buffer, int count);
    // Called with a valid buffer and count > 0 on a writable stream.
    virtual void WriteCore(const uint8_t* buffer, int count);

    [[noreturn]] static void ThrowNotSeekable();
    [[noreturn]] static void ThrowNotReadable();
    [[noreturn]] static void ThrowNotWritable();
    // The target of a seek, checked: before the start fails, overflow fails.
    static int64_t SeekTarget(int64_t offset, SeekOrigin origin, int64_t position, int64_t length);
};

}  // namespace VEX::Kestrel::Core
