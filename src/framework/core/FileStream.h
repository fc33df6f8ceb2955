// FileStream: a buffered stream over a file of the local file system (a POSIX file descriptor).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kestrel/framework/core/Stream.h"

namespace VEX::Kestrel::Core
{

enum class FileMode
{
    Open,          // the file must exist
    Create,        // made, or emptied when it exists
    CreateNew,     // made; fails when anything (a link too) has the name
    OpenOrCreate,  // made when missing, kept otherwise
    Append         // made when missing; positioned at its end; write access only
};

enum class FileAccess
{
    Read,
    Write,
    ReadWrite
};

// Reads and writes go through a 4096-byte buffer; Flush hands written bytes to the system and
// Flush(true) also makes them durable (fsync). Closing or destroying the stream flushes it.
class FileStream : public Stream
{
public:
    static constexpr int BufferSize = 4096;

    // Fails with IOException: "Could not find file '{path}'." for a missing file in Open mode, the
    // system's reason otherwise; Append with read access, and Create, CreateNew or Append with read
    // access only, fail for "access".
    FileStream(const std::string& path, FileMode mode, FileAccess access);
    // ReadWrite, or Write for Append.
    FileStream(const std::string& path, FileMode mode);
    ~FileStream() override;

    bool CanRead() const override { return m_Fd >= 0 && m_Access != FileAccess::Write; }
    bool CanWrite() const override { return m_Fd >= 0 && m_Access != FileAccess::Read; }
    bool CanSeek() const override { return m_Fd >= 0 && m_Seekable; }

    int64_t Length() const override;
    int64_t Position() const override;
    int64_t Seek(int64_t offset, SeekOrigin origin) override;
    void SetLength(int64_t length) override;
    void Flush() override;
    // With flushToDisk, waits until the file's bytes are on the storage device.
    void Flush(bool flushToDisk);
    // Flushes and closes; a failing flush still closes the file and then throws.
    void Close() override;

    const std::string& Name() const { return m_Path; }

protected:
    int ReadCore(uint8_t* buffer, int count) override;
    void WriteCore(const uint8_t* buffer, int count) override;

private:
    void EnsureOpen() const;
    void FlushWrites();
    void DiscardReadBuffer();
    void WriteAll(const uint8_t* data, size_t size);
    int ReadOnce(uint8_t* buffer, size_t size);
    [[noreturn]] void ThrowErrno(int error) const;

    std::string m_Path;
    int m_Fd = -1;
    FileAccess m_Access = FileAccess::ReadWrite;
    bool m_Seekable = false;
    std::vector<uint8_t> m_Buffer;
    int m_ReadPos = 0;          // next unread byte of a read-ahead buffer
    int m_ReadLen = 0;          // bytes read ahead; the descriptor's offset is just past them
    int m_WriteLen = 0;         // bytes waiting to be written at the descriptor's offset
    int64_t m_FdPos = 0;        // the descriptor's offset
    int64_t m_AppendStart = 0;  // in Append mode, the file's length at open: no seek before it
    bool m_Append = false;
};

}  // namespace VEX::Kestrel::Core
