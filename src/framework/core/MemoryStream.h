// MemoryStream: a stream over bytes in memory, either its own growable array or a caller's buffer.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "kestrel/framework/core/Stream.h"

namespace VEX::Kestrel::Core
{

// Growable when it owns its bytes; over a caller's buffer it never grows past that buffer (which
// must outlive the stream) and may be read-only.
class MemoryStream : public Stream
{
public:
    // An empty, growable, writable stream.
    MemoryStream();
    // A growable, writable stream holding bytes, positioned at 0.
    explicit MemoryStream(std::vector<uint8_t> bytes);
    // A read-only stream over a caller's bytes.
    explicit MemoryStream(std::span<const uint8_t> buffer);
    // A fixed-size stream over a caller's buffer, writable when asked; its length starts as the
    // buffer's size.
    MemoryStream(std::span<uint8_t> buffer, bool writable);

    bool CanRead() const override { return m_Open; }
    bool CanWrite() const override { return m_Open && m_Writable; }
    bool CanSeek() const override { return m_Open; }

    int64_t Length() const override;
    int64_t Position() const override;
    int64_t Seek(int64_t offset, SeekOrigin origin) override;
    // Beyond the buffer of a fixed-size stream fails with NotSupportedException.
    void SetLength(int64_t length) override;
    void Close() override;

    // A copy of the stream's bytes, 0 to Length, wherever the position is.
    std::vector<uint8_t> ToArray() const;
    // The stream's bytes without a copy; valid until the next write or SetLength.
    std::span<const uint8_t> View() const;

protected:
    int ReadCore(uint8_t* buffer, int count) override;
    void WriteCore(const uint8_t* buffer, int count) override;

private:
    uint8_t* Data();
    const uint8_t* Data() const;
    void EnsureOpen() const;
    void Resize(int64_t length);

    std::vector<uint8_t> m_Owned;
    uint8_t* m_External = nullptr;  // set when the stream is over a caller's buffer
    int64_t m_ExternalSize = 0;
    int64_t m_Length = 0;
    int64_t m_Position = 0;
    bool m_Writable = true;
    bool m_Growable = true;
    bool m_Open = true;
};

}  // namespace VEX::Kestrel::Core
