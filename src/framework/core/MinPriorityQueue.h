// MinPriorityQueue: a keyed binary min-heap; the entry with the smallest priority is at hand at
// once, and any entry can be found or removed by its key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "framework/core/DefaultMinPriorityQueueNodePool.h"
#include "framework/core/Exceptions.h"
#include "framework/core/IMinPriorityQueueNodePool.h"
#include "framework/core/MinPriorityQueueNode.h"
#include "framework/core/TypeName.h"
#include "framework/core/Utility.Text.h"

namespace VEX::Kestrel::Core
{

// Entries with unique keys, a value and a 32-bit priority, kept in nodes from a node pool. Equal
// priorities keep their order of arrival along a heap path (a node never passes an equal parent).
template <class TKey, class TValue>
class MinPriorityQueue
{
public:
    using Node = MinPriorityQueueNode<TKey, TValue>;
    using NodePtr = std::shared_ptr<Node>;
    using NodePool = IMinPriorityQueueNodePool<TKey, TValue>;

private:
    // The priority sits next to its node so that heap walks compare without following pointers.
    struct Entry
    {
        int32_t Priority = 0;
        NodePtr Node;
    };

public:
    // Walks the nodes in heap-array order.
    class const_iterator
    {
    public:
        using value_type = NodePtr;
        using difference_type = std::ptrdiff_t;
        using reference = const NodePtr&;
        using pointer = const NodePtr*;
        using iterator_category = std::forward_iterator_tag;

        const_iterator() = default;
        reference operator*() const { return m_It->Node; }
        pointer operator->() const { return &m_It->Node; }
        const_iterator& operator++()
        {
            ++m_It;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator old = *this;
            ++m_It;
            return old;
        }
        bool operator==(const const_iterator& other) const { return m_It == other.m_It; }

    private:
        friend class MinPriorityQueue;
        explicit const_iterator(typename std::vector<Entry>::const_iterator it) : m_It(it) {}
        typename std::vector<Entry>::const_iterator m_It;
    };

    MinPriorityQueue() : MinPriorityQueue(0, nullptr) {}
    explicit MinPriorityQueue(std::shared_ptr<NodePool> nodePool) : MinPriorityQueue(0, std::move(nodePool)) {}
    explicit MinPriorityQueue(int32_t capacity) : MinPriorityQueue(capacity, nullptr) {}

    MinPriorityQueue(int32_t capacity, std::shared_ptr<NodePool> nodePool)
    {
        if (capacity < 0)
        {
            throw ArgumentOutOfRangeException("capacity");
        }
        m_Dict.reserve(static_cast<size_t>(capacity));
        m_MinBinaryHeap.reserve(static_cast<size_t>(capacity));
        m_NodePool = nodePool ? std::move(nodePool) : std::make_shared<DefaultMinPriorityQueueNodePool<TKey, TValue>>();
    }

    // Nodes still held are freed here, so none keeps pointing at a queue that is gone.
    ~MinPriorityQueue()
    {
        for (const Entry& entry : m_MinBinaryHeap)
        {
            entry.Node->m_Queue = nullptr;
        }
    }

    MinPriorityQueue(const MinPriorityQueue&) = delete;
    MinPriorityQueue& operator=(const MinPriorityQueue&) = delete;

    void Insert(const TKey& key, TValue value, int32_t priority)
    {
        // One lookup both tests for the key and reserves its slot; failures below take it back.
        auto [slot, inserted] = m_Dict.try_emplace(key, nullptr);
        if (!inserted)
        {
            throw InvalidOperationException(Utility::Text::Format("Duplicate key '{0}'", KeyText(key)));
        }
        try
        {
            NodePtr node = m_NodePool->Acquire();
            if (!node)
            {
                throw InvalidOperationException("Node pool returned no node.");
            }
            if (node->m_Queue != nullptr)
            {
                throw InvalidOperationException("Queue node in use.");
            }
            node->m_Priority = priority;
            node->m_Key = key;
            node->m_Value = std::move(value);
            node->m_QueueIndex = static_cast<int32_t>(m_MinBinaryHeap.size());
            m_MinBinaryHeap.push_back(Entry{priority, node});
            node->m_Queue = this;
            slot->second = node.get();
        }
        catch (...)
        {
            m_Dict.erase(slot);
            throw;
        }
        SiftUp(m_MinBinaryHeap.size() - 1);
    }

    // False when the key is absent.
    bool Remove(const TKey& key)
    {
        auto it = m_Dict.find(key);
        if (it == m_Dict.end())
        {
            return false;
        }
        size_t position = static_cast<size_t>(it->second->m_QueueIndex);
        m_Dict.erase(it);

        NodePtr removed = std::move(m_MinBinaryHeap[position].Node);
        size_t last = m_MinBinaryHeap.size() - 1;
        if (position != last)
        {
            m_MinBinaryHeap[position] = std::move(m_MinBinaryHeap[last]);
            m_MinBinaryHeap[position].Node->m_QueueIndex = static_cast<int32_t>(position);
        }
        m_MinBinaryHeap.pop_back();
        if (position != last)
        {
            Restore(position);
        }

        removed->m_Key = TKey{};
        removed->m_Value = TValue{};
        removed->m_Queue = nullptr;
        removed->m_Priority = 0;
        m_NodePool->Release(std::move(removed));
        return true;
    }

    const NodePtr& Min() const
    {
        if (m_MinBinaryHeap.empty())
        {
            throw InvalidOperationException("Empty queue.");
        }
        return m_MinBinaryHeap.front().Node;
    }

    void PopMin()
    {
        if (m_MinBinaryHeap.empty())
        {
            throw InvalidOperationException("Empty queue.");
        }
        TKey key = m_MinBinaryHeap.front().Node->m_Key;
        Remove(key);
    }

    int32_t Count() const { return static_cast<int32_t>(m_MinBinaryHeap.size()); }

    const NodePtr& operator[](const TKey& key) const
    {
        auto it = m_Dict.find(key);
        if (it == m_Dict.end())
        {
            throw InvalidOperationException(Utility::Text::Format("Key '{0}' not found.", KeyText(key)));
        }
        return m_MinBinaryHeap[static_cast<size_t>(it->second->m_QueueIndex)].Node;
    }

    bool ContainsKey(const TKey& key) const { return m_Dict.contains(key); }

    bool TryGetQueueNode(const TKey& key, NodePtr& queueNode) const
    {
        auto it = m_Dict.find(key);
        if (it == m_Dict.end())
        {
            queueNode = nullptr;
            return false;
        }
        queueNode = m_MinBinaryHeap[static_cast<size_t>(it->second->m_QueueIndex)].Node;
        return true;
    }

    // The nodes in heap-array order, not sorted.
    const_iterator begin() const { return const_iterator(m_MinBinaryHeap.begin()); }
    const_iterator end() const { return const_iterator(m_MinBinaryHeap.end()); }

private:
    static std::string KeyText(const TKey& key)
    {
        if constexpr (std::is_constructible_v<FormatArg, const TKey&>)
        {
            return Utility::Text::Format("{0}", key);
        }
        else
        {
            return TypeName<TKey>();
        }
    }

    int32_t PriorityAt(size_t position) const { return m_MinBinaryHeap[position].Priority; }

    // Moves the entry at position up past every parent with a strictly greater priority (an
    // equal parent stays above it); returns whether it moved. Entries move into a hole, and
    // each moved node's QueueIndex is written once.
    bool SiftUp(size_t position)
    {
        size_t start = position;
        const int32_t priority = m_MinBinaryHeap[position].Priority;
        while (position > 0)
        {
            size_t parent = (position - 1) / 2;
            if (!(priority < PriorityAt(parent)))
            {
                break;
            }
            position = parent;
        }
        if (position == start)
        {
            return false;
        }
        Entry moving = std::move(m_MinBinaryHeap[start]);
        for (size_t hole = start; hole != position;)
        {
            size_t parent = (hole - 1) / 2;
            Place(hole, std::move(m_MinBinaryHeap[parent]));
            hole = parent;
        }
        Place(position, std::move(moving));
        return true;
    }

    // Sinks the entry at position below every smaller child: a child is chosen only when
    // strictly smaller than the current choice, so the parent wins ties and the left child wins
    // a tie between the children.
    void MaxHeapify(size_t position)
    {
        const size_t count = m_MinBinaryHeap.size();
        const int32_t priority = m_MinBinaryHeap[position].Priority;
        size_t hole = position;
        Entry moving;
        bool lifted = false;
        while (true)
        {
            size_t left = 2 * hole + 1;
            size_t right = left + 1;
            size_t smallest = hole;
            int32_t smallestPriority = priority;
            if (left < count && PriorityAt(left) < smallestPriority)
            {
                smallest = left;
                smallestPriority = PriorityAt(left);
            }
            if (right < count && PriorityAt(right) < smallestPriority)
            {
                smallest = right;
            }
            if (smallest == hole)
            {
                break;
            }
            if (!lifted)
            {
                moving = std::move(m_MinBinaryHeap[position]);
                lifted = true;
            }
            Place(hole, std::move(m_MinBinaryHeap[smallest]));
            hole = smallest;
        }
        if (lifted)
        {
            Place(hole, std::move(moving));
        }
    }

    void Restore(size_t position)
    {
        if (position == 0 || !SiftUp(position))
        {
            MaxHeapify(position);
        }
    }

    void Place(size_t position, Entry entry)
    {
        entry.Node->m_QueueIndex = static_cast<int32_t>(position);
        m_MinBinaryHeap[position] = std::move(entry);
    }

    // The heap owns the nodes; the map points into them.
    std::unordered_map<TKey, Node*> m_Dict;
    std::vector<Entry> m_MinBinaryHeap;
    std::shared_ptr<NodePool> m_NodePool;
};

}  // namespace VEX::Kestrel::Core
