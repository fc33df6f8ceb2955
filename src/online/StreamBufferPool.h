// StreamBufferPool: process-wide pools of byte arrays and of stream buffers, keyed by exact size,
// so the game channel does not allocate a new array per frame.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "kestrel/online/StreamBuffer.h"

namespace CustomDataStruct
{

// Safe from any thread: each side (arrays, stream buffers) has its own lock around the lookup,
// the queue step and its counter. Arrays are handed out zero-filled; they are zeroed as they
// leave the pool, outside the lock, and not at all for the channel, which overwrites every byte.
// The array side keeps at most about 501 idle arrays (the limit test reads the counter without
// the lock); the stream side has no limit. Nothing idle is ever freed.
class StreamBufferPool
{
public:
    StreamBufferPool() = delete;

    static constexpr int kMaxIdleBuffers = 500;

    // An idle stream buffer of exactly expectedSize bytes with the flags applied, or a new one.
    // 0 or less fails with "expectedSize must > 0!".
    static std::shared_ptr<StreamBuffer> GetStream(int expectedSize, bool canWrite, bool canRead);
    // Zeroes and rewinds the buffer and keeps it; null and empty buffers are ignored.
    static void RecycleStream(std::shared_ptr<StreamBuffer> stream);

    // An idle array of exactly expectedSize bytes, or a new zero-filled one; 0 or less fails with
    // "expectedSize must > 0!".
    static std::vector<uint8_t> GetBuffer(int expectedSize);
    // The same without the zeroing, for callers that write every byte before reading any.
    static std::vector<uint8_t> GetBufferForOverwrite(int expectedSize);
    // A pool array holding a copy of the whole buffer.
    static std::vector<uint8_t> GetBuffer(const StreamBuffer& streamBuffer);
    // A pool array of length bytes from start; a range outside the buffer fails.
    static std::vector<uint8_t> GetBuffer(const StreamBuffer& streamBuffer, int start, int length);
    // A new empty array for an empty one, else a pool array holding a copy (Lua's nil gives nil).
    static std::vector<uint8_t> DeepCopy(std::span<const uint8_t> bytes);
    // Keeps any non-empty array (also one that did not come from the pool), unless more than
    // kMaxIdleBuffers are idle; then it is dropped.
    static void RecycleBuffer(std::vector<uint8_t>&& buffer);
    // RecycleBuffer for each array of the list, under one lock; the list is left empty.
    static void RecycleBuffers(std::vector<std::vector<uint8_t>>& buffers);

    // Idle counts.
    static int streamCount() { return s_StreamCount.load(std::memory_order_acquire); }
    static int bufferCount() { return s_BufferCount.load(std::memory_order_acquire); }

private:
    static std::atomic<int> s_StreamCount;
    static std::atomic<int> s_BufferCount;
};

}  // namespace CustomDataStruct
