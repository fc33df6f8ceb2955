// MessageQueue: the game channel's frame queue (received frames, frames waiting to be sent).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "kestrel/online/IMessageQueue.h"

namespace Networks
{

// One lock serialises every operation but Empty, which reads a count kept beside the list, so
// a thread polling for frames does not contend with the one adding them. Dispose returns frames
// to the pool with that lock held (queue lock, then pool lock; the pool never takes a queue lock).
class MessageQueue final : public IMessageQueue
{
public:
    // capacity is the list's initial capacity, not a limit.
    explicit MessageQueue(size_t capacity);
    ~MessageQueue() override;

    void Add(std::vector<uint8_t>&& o) override;
    // Add for each frame of frames, in order, under one lock; frames is left empty.
    void AddAll(std::vector<std::vector<uint8_t>>& frames);
    void MoveTo(std::vector<std::vector<uint8_t>>& bytesList) override;
    bool Empty() override;
    void Dispose() override;

private:
    std::mutex mMutex;
    std::vector<std::vector<uint8_t>> mMessageList;
    std::atomic<size_t> mCount{0};
    bool disposedValue = false;
};

}  // namespace Networks
