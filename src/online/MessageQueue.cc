// MessageQueue: moves frames (never copies them) in and out under its lock.
#include "kestrel/online/MessageQueue.h"

#include <cstring>

#include "kestrel/online/StreamBufferPool.h"

namespace Networks
{

// Producers append whole frames or pack small ones into a shared chunk, and a consumer drains the
// list in one go with MoveTo; UsedBytes then tells how far an entry's bytes count. mOpenUsed
// changes together with the list, so a chunk is extended only while it is the last entry. The
// count is stored before the lock is released, which lets Empty look without it.
MessageQueue::MessageQueue(size_t capacity)
{
    mMessageList.reserve(capacity);
}

MessageQueue::~MessageQueue()
{
    Dispose();
}

void MessageQueue::Add(std::vector<uint8_t>&& o)
{
    Push(std::move(o));
}

bool MessageQueue::Push(std::vector<uint8_t>&& frame)
{
    std::lock_guard guard(mMutex);
    const bool wasEmpty = mMessageList.empty();
    mMessageList.push_back(std::move(frame));
    // Closes the open chunk: this frame is now the last entry, and AddPacked would otherwise write
    // into it at the old offset.
    mOpenUsed = 0;
    mCount.store(mMessageList.size(), std::memory_order_release);
    return wasEmpty;
}

void MessageQueue::AddAll(std::vector<std::vector<uint8_t>>& frames)
{
    if (frames.empty())
    {
        return;
    }
    {
        std::lock_guard guard(mMutex);
        for (auto& frame : frames)
        {
            mMessageList.push_back(std::move(frame));
        }
        mOpenUsed = 0;
        mCount.store(mMessageList.size(), std::memory_order_release);
    }
    frames.clear();
}

void MessageQueue::MoveTo(std::vector<std::vector<uint8_t>>& bytesList)
{
    std::lock_guard guard(mMutex);
    for (auto& message : mMessageList)
    {
        bytesList.push_back(std::move(message));
    }
    // clear keeps the capacity, so a warm queue does not allocate again.
    mMessageList.clear();
    mOpenUsed = 0;
    mCount.store(0, std::memory_order_release);
}

bool MessageQueue::Empty()
{
    return mCount.load(std::memory_order_acquire) == 0;
}

void MessageQueue::Dispose()
{
    std::lock_guard guard(mMutex);
    for (auto& message : mMessageList)
    {
        CustomDataStruct::StreamBufferPool::RecycleBuffer(std::move(message));
    }
    mMessageList.clear();
    mOpenUsed = 0;
    mCount.store(0, std::memory_order_release);
    disposedValue = true;
}

std::vector<uint8_t> MessageQueue::NewChunk()
{
    return CustomDataStruct::StreamBufferPool::GetBufferForOverwrite(kChunkBytes);
}

size_t MessageQueue::UsedBytes(std::span<const uint8_t> entry)
{
    // A frame starts with its big-endian length, the bytes after that field.
    size_t at = 0;
    while (at + 4 <= entry.size())
    {
        const uint32_t length = (uint32_t(entry[at]) << 24) | (uint32_t(entry[at + 1]) << 16) |
                                (uint32_t(entry[at + 2]) << 8) | uint32_t(entry[at + 3]);
        // Bytes 0 0 0 2 a b 0 0 0 0 step to 6, find the zero and return 6. At the very start a
        // zero is an empty frame instead.
        if (length == 0 && at > 0)
        {
            return at;
        }
        // The loop condition leaves at least four bytes, so this subtraction cannot wrap. A length
        // that overruns makes the whole entry count.
        if (length > entry.size() - at - 4)
        {
            break;
        }
        at += length + 4;
    }
    return entry.size();
}

void MessageQueue::MarkEnd(std::vector<uint8_t>& chunk, size_t used)
{
    if (used + 4 <= chunk.size())
    {
        std::memset(chunk.data() + used, 0, 4);
    }
}

}  // namespace Networks
