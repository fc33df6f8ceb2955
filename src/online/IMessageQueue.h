// IMessageQueue: a locked list of frames handed between a channel thread and the main thread.
#pragma once

#include <cstdint>
#include <vector>

namespace Networks
{

// Every operation may run on any thread.
class IMessageQueue
{
public:
    virtual ~IMessageQueue() = default;

    virtual void Add(std::vector<uint8_t>&& o) = 0;
    // Appends every queued frame to bytesList in order and empties the queue.
    virtual void MoveTo(std::vector<std::vector<uint8_t>>& bytesList) = 0;
    virtual bool Empty() = 0;
    // Returns every queued frame to the array pool; the queue stays usable.
    virtual void Dispose() = 0;
};

}  // namespace Networks
