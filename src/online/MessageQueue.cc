// MessageQueue: moves frames (never copies them) in and out under its lock.
#include "online/MessageQueue.h"

#include "online/StreamBufferPool.h"

namespace Networks
{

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
    std::lock_guard guard(mMutex);
    mMessageList.push_back(std::move(o));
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
}

bool MessageQueue::Empty()
{
    std::lock_guard guard(mMutex);
    return mMessageList.empty();
}

void MessageQueue::Dispose()
{
    std::lock_guard guard(mMutex);
    for (auto& message : mMessageList)
    {
        CustomDataStruct::StreamBufferPool::RecycleBuffer(std::move(message));
    }
    mMessageList.clear();
    disposedValue = true;
}

}  // namespace Networks
