// StreamBufferPool: two size-keyed tables of first-in, first-out queues, one lock each.
#include "kestrel/online/StreamBufferPool.h"

#include <array>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/online/FifoRing.h"

namespace CustomDataStruct
{

using namespace VEX::Kestrel::Core;

// Both count idle items, not those handed out. They change under the lock of their side but are
// also read without it, hence atomic.
std::atomic<int> StreamBufferPool::s_StreamCount{0};
std::atomic<int> StreamBufferPool::s_BufferCount{0};

namespace
{

struct StreamSide
{
    std::mutex lock;
    std::unordered_map<int, FifoRing<std::shared_ptr<StreamBuffer>>> queues;
};

struct BufferSide
{
    using Queue = FifoRing<std::vector<uint8_t>>;

    std::mutex lock;
    std::unordered_map<int, Queue> queues;
    // The sizes asked for last and their queues (map entries never move and are never erased),
    // so the few frame sizes a channel uses skip the hash lookup.
    std::array<std::pair<int, Queue*>, 4> recent{};
    // The slot of recent to overwrite next, in turn and regardless of use: after 8, 16, 32 and 64
    // have filled the four slots, 128 replaces 8 and the next new size replaces 16.
    size_t nextRecent = 0;

    // The lock is held.
    Queue& QueueFor(int size)
    {
        for (const auto& [known, queue] : recent)
        {
            if (known == size && queue != nullptr)
            {
                return *queue;
            }
        }
        Queue& queue = queues[size];
        recent[nextRecent] = {size, &queue};
        nextRecent = (nextRecent + 1) % recent.size();
        return queue;
    }
};

// Never destroyed: channel threads may still return arrays while static objects are torn down.
StreamSide& Streams()
{
    // The language runs this initialiser once even if several threads arrive together.
    static auto* side = new StreamSide();
    return *side;
}

BufferSide& Buffers()
{
    static auto* side = new BufferSide();
    return *side;
}

void CheckExpectedSize(int expectedSize)
{
    if (expectedSize <= 0)
    {
        throw ArgumentException("expectedSize must > 0!");
    }
}

}  // namespace

std::shared_ptr<StreamBuffer> StreamBufferPool::GetStream(int expectedSize, bool canWrite, bool canRead)
{
    CheckExpectedSize(expectedSize);
    std::shared_ptr<StreamBuffer> taken;
    {
        StreamSide& side = Streams();
        std::lock_guard guard(side.lock);
        auto& queue = side.queues[expectedSize];
        if (!queue.Empty())
        {
            s_StreamCount.fetch_sub(1, std::memory_order_acq_rel);
            taken = queue.Pop();
        }
    }
    if (taken)
    {
        // A pooled buffer still has its last user's flags; its bytes and position were reset when
        // it was recycled. This runs after the lock is released.
        taken->SetOperate(canWrite, canRead);
        return taken;
    }
    return std::make_shared<StreamBuffer>(expectedSize, canWrite, canRead);
}

void StreamBufferPool::RecycleStream(std::shared_ptr<StreamBuffer> stream)
{
    // A disposed buffer has size 0, and GetStream refuses that size, so it would sit in the pool
    // unused.
    if (!stream || stream->size() == 0)
    {
        return;
    }
    StreamSide& side = Streams();
    std::lock_guard guard(side.lock);
    auto& queue = side.queues[stream->size()];
    // Wiped and rewound before the push, so the next taker does not see old bytes. The caller must
    // have stopped using the buffer, since another shared_ptr to it would still reach it in the
    // pool.
    stream->ClearBuffer();
    stream->RewindIfOpen();
    s_StreamCount.fetch_add(1, std::memory_order_acq_rel);
    queue.Push(std::move(stream));
}

std::vector<uint8_t> StreamBufferPool::GetBufferForOverwrite(int expectedSize)
{
    CheckExpectedSize(expectedSize);
    {
        BufferSide& side = Buffers();
        std::lock_guard guard(side.lock);
        auto& queue = side.QueueFor(expectedSize);
        if (!queue.Empty())
        {
            s_BufferCount.fetch_sub(1, std::memory_order_acq_rel);
            return queue.Pop();
        }
    }
    return std::vector<uint8_t>(static_cast<size_t>(expectedSize), 0);
}

std::vector<uint8_t> StreamBufferPool::GetBuffer(int expectedSize)
{
    std::vector<uint8_t> buffer = GetBufferForOverwrite(expectedSize);
    std::memset(buffer.data(), 0, buffer.size());
    return buffer;
}

std::vector<uint8_t> StreamBufferPool::GetBuffer(const StreamBuffer& streamBuffer)
{
    return GetBuffer(streamBuffer, 0, streamBuffer.size());
}

std::vector<uint8_t> StreamBufferPool::GetBuffer(const StreamBuffer& streamBuffer, int start, int length)
{
    if (start < 0)
    {
        throw ArgumentOutOfRangeException("start");
    }
    // The 64-bit sum cannot overflow. Length 0 passes here but is then refused by
    // GetBufferForOverwrite with "expectedSize must > 0!".
    if (length < 0 || static_cast<int64_t>(start) + length > streamBuffer.size())
    {
        throw ArgumentOutOfRangeException("length");
    }
    std::vector<uint8_t> copy = GetBufferForOverwrite(length);
    std::memcpy(copy.data(), streamBuffer.GetBuffer().data() + start, static_cast<size_t>(length));
    return copy;
}

std::vector<uint8_t> StreamBufferPool::DeepCopy(std::span<const uint8_t> bytes)
{
    // Answered here because GetBufferForOverwrite refuses size 0.
    if (bytes.empty())
    {
        return {};
    }
    // Queues are keyed by int, so a larger size could not be cast without changing its value.
    if (bytes.size() > static_cast<size_t>(INT32_MAX))
    {
        throw ArgumentOutOfRangeException("bytes");
    }
    std::vector<uint8_t> copy = GetBufferForOverwrite(static_cast<int>(bytes.size()));
    std::memcpy(copy.data(), bytes.data(), bytes.size());
    return copy;
}

void StreamBufferPool::RecycleBuffers(std::vector<std::vector<uint8_t>>& buffers)
{
    {
        BufferSide& side = Buffers();
        std::lock_guard guard(side.lock);
        for (std::vector<uint8_t>& buffer : buffers)
        {
            // The test comes before the increment: with 500 idle the array is still kept, making
            // 501, and from then on arrays are skipped. A skipped array stays in the list until
            // the clear below.
            if (buffer.empty() || buffer.size() > static_cast<size_t>(INT32_MAX) ||
                s_BufferCount.load(std::memory_order_acquire) > kMaxIdleBuffers)
            {
                continue;
            }
            auto& queue = side.QueueFor(static_cast<int>(buffer.size()));
            s_BufferCount.fetch_add(1, std::memory_order_acq_rel);
            queue.Push(std::move(buffer));
        }
    }
    // The arrays beyond the limit are freed here, outside the lock.
    buffers.clear();
}

void StreamBufferPool::RecycleBuffer(std::vector<uint8_t>&& buffer)
{
    if (buffer.empty() || buffer.size() > static_cast<size_t>(INT32_MAX))
    {
        return;
    }
    // Read without the lock, so threads can pass together: two that both see 500 leave 502.
    if (s_BufferCount.load(std::memory_order_acquire) > kMaxIdleBuffers)
    {
        // buffer is an rvalue reference, so returning alone would leave the memory with the
        // caller; moving it into a local frees it here.
        std::vector<uint8_t> dropped = std::move(buffer);
        return;
    }
    BufferSide& side = Buffers();
    std::lock_guard guard(side.lock);
    auto& queue = side.QueueFor(static_cast<int>(buffer.size()));
    s_BufferCount.fetch_add(1, std::memory_order_acq_rel);
    queue.Push(std::move(buffer));
}

}  // namespace CustomDataStruct
