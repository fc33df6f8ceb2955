// MessageQueue: the game channel's frame queue (received frames, frames waiting to be sent).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

#include "kestrel/online/IMessageQueue.h"

namespace Networks
{

// One lock serialises every operation but Empty, which reads a count kept beside the list, so
// a thread polling for frames does not contend with the one adding them. Dispose and AddPacked
// take pool arrays with that lock held (queue lock, then pool lock; the pool never takes a queue
// lock).
//
// An entry is one frame, or a chunk: a pool array of kChunkBytes holding small frames back to
// back, ended by a zero length field or the array's end. Small frames so cost one pool array and
// one entry per chunk rather than per frame.
class MessageQueue final : public IMessageQueue
{
public:
    static constexpr int kChunkBytes = 32 * 1024;
    // Frames up to this size are packed into chunks.
    static constexpr size_t kPackLimit = 4 * 1024;

    // capacity is the list's initial capacity, not a limit.
    explicit MessageQueue(size_t capacity);
    ~MessageQueue() override;

    void Add(std::vector<uint8_t>&& o) override;
    // Appends a frame of size bytes (at most kPackLimit) that write(uint8_t*) fills in place,
    // under the lock: after the frames of the last entry when that is a chunk with room, else in
    // a new chunk. Says whether the queue was empty before, as Push.
    template <class Write>
    bool AddPacked(size_t size, Write&& write);
    // Add that says whether the queue was empty before, so a producer wakes its consumer once
    // per batch rather than once per frame.
    bool Push(std::vector<uint8_t>&& frame);
    // Add for each frame of frames, in order, under one lock; frames is left empty.
    void AddAll(std::vector<std::vector<uint8_t>>& frames);
    void MoveTo(std::vector<std::vector<uint8_t>>& bytesList) override;
    bool Empty() override;
    void Dispose() override;

    // The bytes of an entry's frames: the whole of a single frame, a chunk up to its end mark.
    static size_t UsedBytes(std::span<const uint8_t> entry);
    // Ends a chunk filled up to used bytes.
    static void MarkEnd(std::vector<uint8_t>& chunk, size_t used);

private:
    std::mutex mMutex;
    std::vector<std::vector<uint8_t>> mMessageList;
    std::atomic<size_t> mCount{0};
    bool disposedValue = false;
    size_t mOpenUsed = 0;  // bytes used in the last entry while it is a chunk taking frames, else 0
    std::vector<uint8_t> NewChunk();
};

template <class Write>
bool MessageQueue::AddPacked(size_t size, Write&& write)
{
    std::lock_guard guard(mMutex);
    const bool wasEmpty = mMessageList.empty();
    if (mOpenUsed == 0 || mOpenUsed + size > static_cast<size_t>(kChunkBytes))
    {
        mMessageList.push_back(NewChunk());
        mOpenUsed = 0;
    }
    std::vector<uint8_t>& chunk = mMessageList.back();
    write(chunk.data() + mOpenUsed);
    mOpenUsed += size;
    MarkEnd(chunk, mOpenUsed);
    mCount.store(mMessageList.size(), std::memory_order_release);
    return wasEmpty;
}

}  // namespace Networks
