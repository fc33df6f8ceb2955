// StreamBuffer: flag checks, bounded copies and the lazily made stream, reader and writer.
#include "kestrel/online/StreamBuffer.h"

#include <cstring>

#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/online/StreamBufferPool.h"

namespace CustomDataStruct
{

using namespace VEX::Kestrel::Core;

namespace
{

// Offsets and lengths come from Lua, so every range is checked before memory is touched.
void CheckRange(size_t arrayLength, int offset, int length, const char* offsetName)
{
    if (offset < 0)
    {
        throw ArgumentOutOfRangeException(offsetName);
    }
    if (length < 0)
    {
        throw ArgumentOutOfRangeException("length");
    }
    // Both ints are non-negative here and are widened to 64 bits before the sum, so it cannot
    // overflow: offset 2147483647 with length 1 gives 2147483648 and is refused. In an 8-byte
    // array offset 5 with length 3 passes, and so does offset 8 with length 0.
    if (static_cast<uint64_t>(offset) + static_cast<uint64_t>(length) > arrayLength)
    {
        throw ArgumentException(
            "Offset and length were out of bounds for the array or count is greater than the number of "
            "elements from "
            "index to the end of the source collection.");
    }
}

}  // namespace

StreamBuffer::StreamBuffer(int bufferSize, bool canWrite, bool canRead)
{
    if (bufferSize <= 0)
    {
        throw ArgumentException("expectedSize must > 0!");
    }
    mBuffer.assign(static_cast<size_t>(bufferSize), 0);
    // The buffer has to be filled first, because SetOperate refuses canWrite off while it is
    // empty.
    SetOperate(canWrite, canRead);
}

StreamBuffer::~StreamBuffer() = default;

// The check comes before both assignments, so a refused call leaves the old flags in force. A
// stream, reader or writer made earlier is kept.
void StreamBuffer::SetOperate(bool canWrite_, bool canRead_)
{
    if (!canWrite_ && mBuffer.empty())
    {
        throw ArgumentException("bufferSize must > 0 when can not write");
    }
    canWrite = canWrite_;
    canRead = canRead_;
}

MemoryStream& StreamBuffer::memStream()
{
    if (!canRead && !canWrite)
    {
        throw InvalidOperationException("The stream buffer can not read and can not write!");
    }
    if (!mMemStream)
    {
        // The span points at mBuffer's own storage, so that vector must not be resized while the
        // stream is in use.
        mMemStream = std::make_unique<MemoryStream>(std::span<uint8_t>(mBuffer), true);
    }
    return *mMemStream;
}

StreamBufferReader& StreamBuffer::binaryReader()
{
    if (!canRead)
    {
        throw InvalidOperationException("The stream buffer can not read!");
    }
    // Reader and writer are built on this one stream and share its position, so bytes just written
    // are read back only after a rewind.
    MemoryStream& stream = memStream();
    if (!mBinaryReader)
    {
        mBinaryReader = std::make_unique<StreamBufferReader>(stream);
    }
    return *mBinaryReader;
}

Asset::BinaryWriter& StreamBuffer::binaryWriter()
{
    if (!canWrite)
    {
        throw InvalidOperationException("The stream buffer can not write!");
    }
    MemoryStream& stream = memStream();
    if (!mBinaryWriter)
    {
        mBinaryWriter = std::make_unique<Asset::BinaryWriter>(stream);
    }
    return *mBinaryWriter;
}

void StreamBuffer::CopyFrom(std::span<const uint8_t> src, int srcOffset, int dstOffest, int length)
{
    CheckRange(src.size(), srcOffset, length, "srcOffset");
    CheckRange(mBuffer.size(), dstOffest, length, "dstOffest");
    // An empty span may have a null data pointer, which memmove must not be given even for zero
    // bytes.
    if (length > 0)
    {
        std::memmove(mBuffer.data() + dstOffest, src.data() + srcOffset, static_cast<size_t>(length));
    }
}

void StreamBuffer::CopyTo(std::span<uint8_t> dst, int srcOffset, int dstOffest, int length) const
{
    // Both ranges are checked before any byte moves, so a refused copy leaves dst as it was.
    CheckRange(mBuffer.size(), srcOffset, length, "srcOffset");
    CheckRange(dst.size(), dstOffest, length, "dstOffest");
    if (length > 0)
    {
        std::memmove(dst.data() + dstOffest, mBuffer.data() + srcOffset, static_cast<size_t>(length));
    }
}

int64_t StreamBuffer::Position()
{
    // Going through memStream() means that even asking for the position creates the stream, and
    // throws when both flags are off.
    return memStream().Position();
}

void StreamBuffer::SetPosition(int64_t offset)
{
    memStream().SetPosition(offset);
}

std::vector<uint8_t> StreamBuffer::ToArray() const
{
    return StreamBufferPool::GetBuffer(*this);
}

std::vector<uint8_t> StreamBuffer::ToArray(int start, int length) const
{
    return StreamBufferPool::GetBuffer(*this, start, length);
}

void StreamBuffer::ClearBuffer()
{
    std::memset(mBuffer.data(), 0, mBuffer.size());
}

void StreamBuffer::ResetStream()
{
    memStream().SetPosition(0);
}

void StreamBuffer::RewindIfOpen()
{
    if (mMemStream)
    {
        mMemStream->SetPosition(0);
    }
}

void StreamBuffer::Dispose()
{
    // The reader holds a reference to the stream, so the stream goes after its users, and it is
    // closed while its storage still exists.
    mBinaryReader.reset();
    mBinaryWriter.reset();
    if (mMemStream)
    {
        mMemStream->Close();
        mMemStream.reset();
    }
    // size() is 0 from here on, and RecycleStream ignores such a buffer.
    mBuffer = {};
}

}  // namespace CustomDataStruct
