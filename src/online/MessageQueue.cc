// MessageQueue: moves frames (never copies them) in and out under its lock.
#include "kestrel/online/MessageQueue.h"

#include "kestrel/online/StreamBufferPool.h"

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
    mCount.store(mMessageList.size(), std::memory_order_release);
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
    mCount.store(0, std::memory_order_release);
    disposedValue = true;
}

}  // namespace Networks
