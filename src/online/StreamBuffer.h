// StreamBuffer: a fixed byte array coupled with a memory stream and a binary reader and writer;
// the receive buffer of the game channel, and pooled by StreamBufferPool.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "kestrel/framework/asset/BinaryWriter.h"
#include "kestrel/framework/core/MemoryStream.h"
#include "kestrel/online/StreamBufferReader.h"

namespace CustomDataStruct
{

// The stream always covers the whole buffer and never grows. The flags say which of reader and
// writer may be asked for; they are checked on every request. Not thread-safe: one owner at a time.
class StreamBuffer
{
public:
    // A zero-filled buffer of bufferSize bytes; 0 or less fails with "expectedSize must > 0!".
    StreamBuffer(int bufferSize, bool canWrite, bool canRead);
    ~StreamBuffer();
    StreamBuffer(const StreamBuffer&) = delete;
    StreamBuffer& operator=(const StreamBuffer&) = delete;

    // Fails with "bufferSize must > 0 when can not write" without canWrite on an empty buffer.
    void SetOperate(bool canWrite, bool canRead);

    int size() const { return static_cast<int>(mBuffer.size()); }

    // Created on first use. memStream fails with "The stream buffer can not read and can not
    // write!" when both flags are off; the reader without canRead, the writer without canWrite.
    VEX::Kestrel::Core::MemoryStream& memStream();
    StreamBufferReader& binaryReader();
    VEX::Kestrel::Core::Asset::BinaryWriter& binaryWriter();

    // length bytes of src from srcOffset into the buffer at dstOffest; src may be this buffer
    // (overlapping ranges move like memmove). Ranges outside either array fail.
    void CopyFrom(std::span<const uint8_t> src, int srcOffset, int dstOffest, int length);
    // length bytes of the buffer from srcOffset into dst at dstOffest.
    void CopyTo(std::span<uint8_t> dst, int srcOffset, int dstOffest, int length) const;

    int64_t Position();
    void SetPosition(int64_t offset);

    // Pool arrays holding a copy of the whole buffer, or of length bytes from start.
    std::vector<uint8_t> ToArray() const;
    std::vector<uint8_t> ToArray(int start, int length) const;
    // The buffer itself, no copy.
    std::vector<uint8_t>& GetBuffer() { return mBuffer; }
    const std::vector<uint8_t>& GetBuffer() const { return mBuffer; }

    void ClearBuffer();
    // Position 0, creating the stream if needed.
    void ResetStream();
    // Position 0 when the stream exists; used by the pool, which must not depend on the flags.
    void RewindIfOpen();
    // Drops the buffer and forgets the stream, reader and writer.
    void Dispose();

    bool canWrite = false;
    bool canRead = false;

private:
    std::vector<uint8_t> mBuffer;
    std::unique_ptr<VEX::Kestrel::Core::MemoryStream> mMemStream;
    std::unique_ptr<StreamBufferReader> mBinaryReader;
    std::unique_ptr<VEX::Kestrel::Core::Asset::BinaryWriter> mBinaryWriter;
};

}  // namespace CustomDataStruct
