// MinPriorityQueueNode: one entry of a MinPriorityQueue (key, value, priority, heap position),
// handed out by a node pool and owned by at most one queue at a time.
#pragma once

#include <cstdint>

namespace VEX::Kestrel::Core
{

template <class TKey, class TValue>
class MinPriorityQueue;

// An entry's node. Only the queue that holds it changes its fields; a free node has no queue.
template <class TKey, class TValue>
class MinPriorityQueueNode
{
public:
    int32_t Priority() const { return m_Priority; }
    const TKey& Key() const { return m_Key; }
    const TValue& Value() const { return m_Value; }
    // While held, the queue keeps the positions in one dense table (heap moves then never touch
    // the nodes); a free node keeps the position it was removed from.
    int32_t QueueIndex() const { return m_Queue != nullptr ? m_Queue->PositionOf(m_Row) : m_QueueIndex; }
    const MinPriorityQueue<TKey, TValue>* Queue() const { return m_Queue; }

private:
    friend class MinPriorityQueue<TKey, TValue>;

    int32_t m_Priority = 0;
    TKey m_Key{};
    TValue m_Value{};
    int32_t m_QueueIndex = 0;
    // The node's row in its queue's position table.
    uint32_t m_Row = 0;
    MinPriorityQueue<TKey, TValue>* m_Queue = nullptr;
};

}  // namespace VEX::Kestrel::Core
