// FileStream over open/read/write/lseek. One buffer serves either reading ahead or collecting
// writes, never both: switching direction first drops the read-ahead or writes the pending bytes.
#include "kestrel/framework/core/FileStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "kestrel/framework/core/Exceptions.h"

namespace VEX::Kestrel::Core
{

namespace
{

// Buffers file access over one descriptor. m_FdPos follows the descriptor's offset, m_ReadPos and
// m_ReadLen bound the read-ahead, and m_WriteLen counts bytes not yet written. ReadCore flushes
// pending writes and WriteCore drops read-ahead before touching the buffer, and Position combines
// these fields into the place the caller sees. Close sets m_Fd to -1, after which EnsureOpen
// rejects further use.
int OpenFlags(FileMode mode, FileAccess access)
{
    int flags = O_CLOEXEC;
    switch (access)
    {
        case FileAccess::Read:
            flags |= O_RDONLY;
            break;
        case FileAccess::Write:
            flags |= O_WRONLY;
            break;
        case FileAccess::ReadWrite:
            flags |= O_RDWR;
            break;
    }
    switch (mode)
    {
        case FileMode::Open:
            break;
        case FileMode::Create:
            flags |= O_CREAT | O_TRUNC;
            break;
        case FileMode::CreateNew:
            flags |= O_CREAT | O_EXCL;
            break;
        case FileMode::OpenOrCreate:
            flags |= O_CREAT;
            break;
        // O_APPEND is not set; the constructor seeks to the end instead, and Seek refuses targets
        // before that starting point.
        case FileMode::Append:
            flags |= O_CREAT;
            break;
    }
    return flags;
}

}  // namespace

// Append is valid only with write access, so this shorter form picks Write for it and ReadWrite
// for the other modes.
FileStream::FileStream(const std::string& path, FileMode mode)
    : FileStream(path, mode, mode == FileMode::Append ? FileAccess::Write : FileAccess::ReadWrite)
{
}

FileStream::FileStream(const std::string& path, FileMode mode, FileAccess access)
    : m_Path(path), m_Access(access)
{
    if (path.empty())
    {
        throw ArgumentException("Empty path name is not legal.", "path");
    }
    // open() stops at the first null byte, so such a path would name a different file from the one
    // given.
    if (path.find('\0') != std::string::npos)
    {
        throw ArgumentException("Null character in path.", "path");
    }
    if (mode == FileMode::Append && access != FileAccess::Write)
    {
        throw ArgumentException("Append access can be requested only in write-only mode.", "access");
    }
    if (access == FileAccess::Read &&
        (mode == FileMode::Create || mode == FileMode::CreateNew || mode == FileMode::Append))
    {
        throw ArgumentException("Combining FileMode and FileAccess is invalid.", "access");
    }
    int fd;
    do
    {
        // The 0666 permissions matter only when a file is created, and the process umask narrows
        // them. A signal can interrupt the open, hence the retry.
        fd = ::open(path.c_str(), OpenFlags(mode, access), 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
    {
        // Saved at once, since later library calls may overwrite errno.
        int error = errno;
        if (error == ENOENT && mode == FileMode::Open)
        {
            throw IOException("Could not find file '" + path + "'.");
        }
        ThrowErrno(error);
    }
    struct stat st
    {
    };
    // A directory can be opened read-only without error, so it has to be caught here. The
    // descriptor is closed by hand because the destructor does not run for an object whose
    // constructor throws.
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode))
    {
        ::close(fd);
        throw IOException("Access to the path '" + path + "' is denied: it is a directory.");
    }
    m_Fd = fd;
    // Also serves as the test for seeking: on a pipe lseek fails and m_FdPos starts at 0. In
    // append mode the result is the file's length at opening, which becomes m_AppendStart.
    off_t here = ::lseek(fd, 0, mode == FileMode::Append ? SEEK_END : SEEK_CUR);
    m_Seekable = here >= 0;
    m_FdPos = m_Seekable ? here : 0;
    m_Append = mode == FileMode::Append;
    m_AppendStart = m_FdPos;
    m_Buffer.resize(BufferSize);
}

FileStream::~FileStream()
{
    try
    {
        Close();
    }
    catch (...)
    {
        // A destructor cannot report; callers that care call Close or Flush first.
    }
}

void FileStream::ThrowErrno(int error) const
{
    throw IOException(std::string(std::strerror(error)) + " : '" + m_Path + "'");
}

void FileStream::EnsureOpen() const
{
    if (m_Fd < 0)
    {
        throw InvalidOperationException("Cannot access a closed file.");
    }
}

void FileStream::WriteAll(const uint8_t* data, size_t size)
{
    while (size > 0)
    {
        // write() may take fewer bytes than asked. If it takes 1000 of 4096, the loop goes on with
        // the remaining 3096.
        ssize_t n = ::write(m_Fd, data, size);
        if (n < 0)
        {
            if (errno == EINTR)
            {
                continue;
            }
            ThrowErrno(errno);
        }
        data += n;
        size -= static_cast<size_t>(n);
        m_FdPos += n;
    }
}

int FileStream::ReadOnce(uint8_t* buffer, size_t size)
{
    for (;;)
    {
        // May return fewer bytes than requested; 0 means end of file.
        ssize_t n = ::read(m_Fd, buffer, size);
        if (n >= 0)
        {
            m_FdPos += n;
            return static_cast<int>(n);
        }
        if (errno != EINTR)
        {
            ThrowErrno(errno);
        }
    }
}

void FileStream::FlushWrites()
{
    if (m_WriteLen > 0)
    {
        int pending = m_WriteLen;
        // Cleared first so a failing write is not retried by every later call.
        m_WriteLen = 0;
        WriteAll(m_Buffer.data(), static_cast<size_t>(pending));
    }
}

void FileStream::DiscardReadBuffer()
{
    int ahead = m_ReadLen - m_ReadPos;
    m_ReadPos = m_ReadLen = 0;
    if (ahead > 0 && m_Seekable)
    {
        // The descriptor is ahead of the caller by the unread bytes. With 1000 buffered and 100
        // consumed, it steps back 900, so the next write lands where the caller stopped reading.
        off_t at = ::lseek(m_Fd, -static_cast<off_t>(ahead), SEEK_CUR);
        if (at < 0)
        {
            ThrowErrno(errno);
        }
        m_FdPos = at;
    }
}

int FileStream::ReadCore(uint8_t* buffer, int count)
{
    EnsureOpen();
    FlushWrites();
    if (m_ReadPos == m_ReadLen)
    {
        m_ReadPos = m_ReadLen = 0;
        // A request at least as large as the buffer is read straight into the caller's memory,
        // saving a copy.
        if (count >= BufferSize)
        {
            return ReadOnce(buffer, static_cast<size_t>(count));
        }
        m_ReadLen = ReadOnce(m_Buffer.data(), m_Buffer.size());
        if (m_ReadLen == 0)
        {
            return 0;
        }
    }
    // Hands out only what is buffered: with 30 bytes left, a request for 100 returns 30, and the
    // next call refills.
    int n = std::min(count, m_ReadLen - m_ReadPos);
    std::memcpy(buffer, m_Buffer.data() + m_ReadPos, static_cast<size_t>(n));
    m_ReadPos += n;
    return n;
}

void FileStream::WriteCore(const uint8_t* buffer, int count)
{
    EnsureOpen();
    DiscardReadBuffer();
    // Pending bytes go out first to keep the file in order. A block that exactly fills the buffer
    // stays in it; a large block that would overrun it is written directly after the flush.
    if (m_WriteLen + count > BufferSize)
    {
        FlushWrites();
        if (count >= BufferSize)
        {
            WriteAll(buffer, static_cast<size_t>(count));
            return;
        }
    }
    std::memcpy(m_Buffer.data() + m_WriteLen, buffer, static_cast<size_t>(count));
    m_WriteLen += count;
}

int64_t FileStream::Length() const
{
    EnsureOpen();
    if (!m_Seekable)
    {
        ThrowNotSeekable();
    }
    struct stat st
    {
    };
    if (::fstat(m_Fd, &st) != 0)
    {
        ThrowErrno(errno);
    }
    // Pending writes may reach past the file's current end.
    return std::max<int64_t>(st.st_size, m_FdPos + m_WriteLen);
}

int64_t FileStream::Position() const
{
    EnsureOpen();
    if (!m_Seekable)
    {
        ThrowNotSeekable();
    }
    // With the descriptor at 1000 and 900 bytes unread, the caller is at 100. With it at 500 and
    // 20 bytes pending, the caller is at 520.
    return m_FdPos - (m_ReadLen - m_ReadPos) + m_WriteLen;
}

int64_t FileStream::Seek(int64_t offset, SeekOrigin origin)
{
    EnsureOpen();
    if (!m_Seekable)
    {
        ThrowNotSeekable();
    }
    // Worked out while the buffers are intact, since Position and Length count their contents. A
    // refused target therefore leaves the stream unchanged.
    int64_t target = SeekTarget(offset, origin, Position(), Length());
    if (m_Append && target < m_AppendStart)
    {
        throw IOException(
            "Unable to seek backward to overwrite data that previously existed in a file opened in Append "
            "mode.");
    }
    FlushWrites();
    // Read-ahead can just be forgotten, as the absolute seek below does not depend on the current
    // offset.
    m_ReadPos = m_ReadLen = 0;
    off_t at = ::lseek(m_Fd, static_cast<off_t>(target), SEEK_SET);
    if (at < 0)
    {
        ThrowErrno(errno);
    }
    m_FdPos = at;
    return m_FdPos;
}

void FileStream::SetLength(int64_t length)
{
    EnsureOpen();
    if (length < 0)
    {
        throw ArgumentOutOfRangeException("value", "Must be non-negative.");
    }
    if (!m_Seekable)
    {
        ThrowNotSeekable();
    }
    if (!CanWrite())
    {
        ThrowNotWritable();
    }
    if (m_Append && length < m_AppendStart)
    {
        throw IOException("Unable to truncate data that previously existed in a file opened in Append mode.");
    }
    int64_t position = Position();
    // Flushed before the cut; bytes written afterwards could extend the file again.
    FlushWrites();
    DiscardReadBuffer();
    int rc;
    do
    {
        rc = ::ftruncate(m_Fd, static_cast<off_t>(length));
    } while (rc != 0 && errno == EINTR);
    if (rc != 0)
    {
        ThrowErrno(errno);
    }
    // ftruncate does not move the offset. A caller at 500 in a file cut to 200 is brought back to
    // 200; one at or before the new end stays put.
    if (position > length)
    {
        Seek(length, SeekOrigin::Begin);
    }
}

void FileStream::Flush()
{
    Flush(false);
}

void FileStream::Flush(bool flushToDisk)
{
    EnsureOpen();
    FlushWrites();
    // FlushWrites only hands the bytes to the system; fsync asks for them to reach the storage
    // device.
    if (flushToDisk && CanWrite())
    {
        int rc;
        do
        {
            rc = ::fsync(m_Fd);
        } while (rc != 0 && errno == EINTR);
        if (rc != 0)
        {
            ThrowErrno(errno);
        }
    }
}

void FileStream::Close()
{
    if (m_Fd < 0)
    {
        return;
    }
    // A flush error is held back so that the descriptor is still closed, and it takes precedence
    // over an error from close.
    std::exception_ptr failure;
    try
    {
        FlushWrites();
    }
    catch (...)
    {
        failure = std::current_exception();
    }
    // close(2) is not retried on EINTR: on Linux the descriptor is released either way.
    int rc = ::close(m_Fd);
    int error = errno;
    // Cleared before anything is thrown, so a second Close, such as the destructor's, returns
    // early and cannot close a reused descriptor number.
    m_Fd = -1;
    m_ReadPos = m_ReadLen = m_WriteLen = 0;
    if (failure)
    {
        std::rethrow_exception(failure);
    }
    if (rc != 0 && error != EINTR)
    {
        ThrowErrno(error);
    }
}

}  // namespace VEX::Kestrel::Core
