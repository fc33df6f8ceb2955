// MinPriorityQueue: a keyed binary min-heap; the entry with the smallest priority is at hand at
// once, and any entry can be found or removed by its key.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "kestrel/framework/core/DefaultMinPriorityQueueNodePool.h"
#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/IMinPriorityQueueNodePool.h"
#include "kestrel/framework/core/MinPriorityQueueNode.h"
#include "kestrel/framework/core/TypeName.h"
#include "kestrel/framework/core/Utility.Text.h"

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
    // A heap element: the priority and the entry's row, so that heap walks compare and record
    // positions without following pointers into the nodes.
    struct Entry
    {
        int32_t Priority;
        uint32_t Row;
    };

    // Per entry, in a row that stays put while the entry moves through the heap: its node, its
    // key's hash, and the next row of its key-map bucket. Aligned so a row never straddles two
    // cache lines.
    struct alignas(32) Row
    {
        NodePtr Item;
        uint32_t Hash = 0;
        uint32_t Next = 0;  // that row + 1; 0 ends the bucket (or, for a free row, the free list)
    };

    // Heap storage aligned to cache lines, see Heap().
    template <class T>
    struct LineAllocator
    {
        using value_type = T;
        LineAllocator() = default;
        template <class U>
        LineAllocator(const LineAllocator<U>&)
        {
        }
        T* allocate(size_t count)
        {
            return static_cast<T*>(::operator new (count * sizeof(T), std::align_val_t{kLine}));
        }
        void deallocate(T* items, size_t) { ::operator delete (items, std::align_val_t{kLine}); }
        template <class U>
        bool operator==(const LineAllocator<U>&) const
        {
            return true;
        }
    };
    static constexpr size_t kLine = 64;
    using HeapStorage = std::vector<Entry, LineAllocator<Entry>>;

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
        reference operator*() const { return (*m_Rows)[m_It->Row].Item; }
        pointer operator->() const { return &**this; }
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
        const_iterator(typename HeapStorage::const_iterator it, const std::vector<Row>* rows)
            : m_It(it), m_Rows(rows)
        {
        }
        typename HeapStorage::const_iterator m_It;
        const std::vector<Row>* m_Rows = nullptr;
    };

    MinPriorityQueue() : MinPriorityQueue(0, nullptr) {}
    explicit MinPriorityQueue(std::shared_ptr<NodePool> nodePool) : MinPriorityQueue(0, std::move(nodePool))
    {
    }
    explicit MinPriorityQueue(int32_t capacity) : MinPriorityQueue(capacity, nullptr) {}

    MinPriorityQueue(int32_t capacity, std::shared_ptr<NodePool> nodePool)
    {
        if (capacity < 0)
        {
            throw ArgumentOutOfRangeException("capacity");
        }
        const size_t count = static_cast<size_t>(capacity);
        m_MinBinaryHeap.reserve(count + 1);
        m_MinBinaryHeap.push_back(Entry{});  // the unused element before position 0
        m_Rows.reserve(count);
        m_Positions.reserve(count);
        ReserveBuckets(count);
        m_NodePool = nodePool ? std::move(nodePool)
                              : std::make_shared<DefaultMinPriorityQueueNodePool<TKey, TValue>>();
    }

    // Nodes still held are freed here, so none keeps pointing at a queue that is gone.
    ~MinPriorityQueue()
    {
        for (size_t position = 0; position < Size(); ++position)
        {
            Node& node = *m_Rows[Heap()[position].Row].Item;
            node.m_QueueIndex = static_cast<int32_t>(position);
            node.m_Queue = nullptr;
        }
    }

    MinPriorityQueue(const MinPriorityQueue&) = delete;
    MinPriorityQueue& operator=(const MinPriorityQueue&) = delete;

    void Insert(const TKey& key, TValue value, int32_t priority)
    {
        const uint32_t hash = HashOf(key);
        if (FindRow(key, hash) != 0)
        {
            throw InvalidOperationException(Utility::Text::Format("Duplicate key '{0}'", KeyText(key)));
        }
        NodePtr node = m_NodePool->Acquire();
        if (!node)
        {
            throw InvalidOperationException("Node pool returned no node.");
        }
        if (node->m_Queue != nullptr)
        {
            throw InvalidOperationException("Queue node in use.");
        }
        // Whatever can fail happens before the queue changes.
        ReserveOneMore();
        node->m_Priority = priority;
        node->m_Key = key;
        node->m_Value = std::move(value);

        uint32_t row;
        if (m_FreeRow != 0)
        {
            row = m_FreeRow - 1;
            m_FreeRow = m_Rows[row].Next;
        }
        else
        {
            row = static_cast<uint32_t>(m_Rows.size());
            m_Rows.emplace_back();
            m_Positions.push_back(0);
        }
        const size_t position = Size();
        m_Positions[row] = static_cast<int32_t>(position);
        node->m_Row = row;
        node->m_QueueIndex = static_cast<int32_t>(position);
        node->m_Queue = this;
        m_Rows[row].Item = std::move(node);
        m_Rows[row].Hash = hash;
        Link(row);
        m_MinBinaryHeap.push_back(Entry{priority, row});
        SiftUp(position);
    }

    // False when the key is absent.
    bool Remove(const TKey& key)
    {
        const uint32_t found = FindRow(key, HashOf(key));
        if (found == 0)
        {
            return false;
        }
        const uint32_t row = found - 1;
        Unlink(row);
        RemoveAt(static_cast<size_t>(m_Positions[row]));
        return true;
    }

    const NodePtr& Min() const
    {
        if (Size() == 0)
        {
            throw InvalidOperationException("Empty queue.");
        }
        return m_Rows[Heap()[0].Row].Item;
    }

    // Removes the root's entry; its map entry is found by its row, without comparing keys.
    void PopMin()
    {
        if (Size() == 0)
        {
            throw InvalidOperationException("Empty queue.");
        }
        const uint32_t row = Heap()[0].Row;
        Unlink(row);
        RemoveAt(0);

        // Start fetching what the next pops read, so that a run of pops overlaps its memory
        // waits. The next root is almost always one of the root's children, and the children
        // after that come from among the grandchildren; so the children's nodes and buckets are
        // fetched one pop ahead (their rows were fetched a pop before, as grandchildren), and
        // the grandchildren's rows now. (Written out here: a function holding only prefetches
        // counts as having no effect and its call may be dropped.)
        const Entry* heap = Heap();
        const size_t ahead = std::min<size_t>(Size(), 7);
        for (size_t i = 0; i < ahead; ++i)
        {
            const Row& next = m_Rows[heap[i].Row];
            if (i < 3)
            {
                __builtin_prefetch(next.Item.get());
                __builtin_prefetch(&m_Dict.Heads[BucketOf(next.Hash)]);
            }
            else
            {
                __builtin_prefetch(&next);
            }
        }
    }

    int32_t Count() const { return static_cast<int32_t>(Size()); }

    const NodePtr& operator[](const TKey& key) const
    {
        const uint32_t found = FindRow(key, HashOf(key));
        if (found == 0)
        {
            throw InvalidOperationException(Utility::Text::Format("Key '{0}' not found.", KeyText(key)));
        }
        return m_Rows[found - 1].Item;
    }

    bool ContainsKey(const TKey& key) const { return FindRow(key, HashOf(key)) != 0; }

    bool TryGetQueueNode(const TKey& key, NodePtr& queueNode) const
    {
        const uint32_t found = FindRow(key, HashOf(key));
        if (found == 0)
        {
            queueNode = nullptr;
            return false;
        }
        queueNode = m_Rows[found - 1].Item;
        return true;
    }

    // The nodes in heap-array order, not sorted.
    const_iterator begin() const { return const_iterator(m_MinBinaryHeap.begin() + 1, &m_Rows); }
    const_iterator end() const { return const_iterator(m_MinBinaryHeap.end(), &m_Rows); }

private:
    friend class MinPriorityQueueNode<TKey, TValue>;

    // The key map (key to row, under the key type's own hash and equality) is a bucket array of
    // chain heads, chained through the rows: the bucket is the hash modulo a prime, as in the
    // standard unordered containers, so a run of integer keys fills neighbouring buckets; a
    // row's stored hash means a key is compared only when the hashes agree, and growing needs
    // no key at all.
    static uint32_t HashOf(const TKey& key)
    {
        const uint64_t hash = static_cast<uint64_t>(std::hash<TKey>{}(key));
        return static_cast<uint32_t>(hash ^ (hash >> 32));
    }

    size_t BucketOf(uint32_t hash) const { return hash % m_Dict.Count; }

    // The row + 1 of the key's entry, or 0.
    uint32_t FindRow(const TKey& key, uint32_t hash) const
    {
        for (uint32_t link = m_Dict.Heads[BucketOf(hash)]; link != 0; link = m_Rows[link - 1].Next)
        {
            const Row& row = m_Rows[link - 1];
            if (row.Hash == hash && row.Item->m_Key == key)
            {
                return link;
            }
        }
        return 0;
    }

    void Link(uint32_t row)
    {
        uint32_t& head = m_Dict.Heads[BucketOf(m_Rows[row].Hash)];
        m_Rows[row].Next = head;
        head = row + 1;
    }

    void Unlink(uint32_t row)
    {
        uint32_t* link = &m_Dict.Heads[BucketOf(m_Rows[row].Hash)];
        while (*link != row + 1)
        {
            link = &m_Rows[*link - 1].Next;
        }
        *link = m_Rows[row].Next;
    }

    // At least one bucket per entry; growing relinks every entry.
    void ReserveBuckets(size_t count)
    {
        if (count <= m_Dict.Count && !m_Dict.Heads.empty())
        {
            return;
        }
        // The largest primes below the powers of two from 2^3 to 2^32.
        static constexpr uint32_t kPrimes[] = {
            7u,         13u,        31u,        61u,         127u,        251u,       509u,      1021u,
            2039u,      4093u,      8191u,      16381u,      32749u,      65521u,     131071u,   262139u,
            524287u,    1048573u,   2097143u,   4194301u,    8388593u,    16777213u,  33554393u, 67108859u,
            134217689u, 268435399u, 536870909u, 1073741789u, 2147483647u, 4294967291u};
        uint32_t buckets = kPrimes[std::size(kPrimes) - 1];
        for (uint32_t prime : kPrimes)
        {
            if (prime >= count)
            {
                buckets = prime;
                break;
            }
        }
        std::vector<uint32_t> heads(buckets, 0);
        m_Dict.Heads.swap(heads);
        m_Dict.Count = buckets;
        for (size_t position = 0; position < Size(); ++position)
        {
            Link(Heap()[position].Row);
        }
    }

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

    int32_t PositionOf(uint32_t row) const { return m_Positions[row]; }

    size_t Size() const { return m_MinBinaryHeap.size() - 1; }

    // Position i lives at storage element i + 1 of line-aligned storage, so a node's two
    // children share a cache line, and so do its four grandchildren and its eight
    // great-grandchildren.
    Entry* Heap() { return m_MinBinaryHeap.data() + 1; }
    const Entry* Heap() const { return m_MinBinaryHeap.data() + 1; }

    template <class Items>
    static void GrowForOneMore(Items& items, size_t atLeast)
    {
        if (items.capacity() < atLeast)
        {
            items.reserve(std::max<size_t>({atLeast, items.capacity() * 2, 8}));
        }
    }

    void ReserveOneMore()
    {
        GrowForOneMore(m_MinBinaryHeap, m_MinBinaryHeap.size() + 1);
        if (m_FreeRow == 0)
        {
            const size_t rows = m_Rows.size() + 1;
            GrowForOneMore(m_Rows, rows);
            GrowForOneMore(m_Positions, rows);
        }
        // Growing relinks the entries, which is safe here: nothing has changed yet.
        ReserveBuckets(Size() + 1);
    }

    // Takes the entry at position out of the heap (its map entry is already gone), resets its
    // node and hands it back to the pool.
    void RemoveAt(size_t position)
    {
        const uint32_t row = Heap()[position].Row;
        const size_t last = Size() - 1;
        if (position != last)
        {
            Place(position, Heap()[last]);
            m_MinBinaryHeap.pop_back();
            Restore(position);
        }
        else
        {
            m_MinBinaryHeap.pop_back();
        }
        NodePtr node = std::move(m_Rows[row].Item);
        m_Rows[row].Next = m_FreeRow;
        m_FreeRow = row + 1;

        node->m_Key = TKey{};
        node->m_Value = TValue{};
        node->m_Queue = nullptr;
        node->m_Priority = 0;
        node->m_QueueIndex = static_cast<int32_t>(position);
        m_NodePool->Release(std::move(node));
    }

    // Moves the entry at position up past every parent with a strictly greater priority (an
    // equal parent stays above it); returns whether it moved. Entries move into a hole, each
    // written once.
    bool SiftUp(size_t position)
    {
        Entry* heap = Heap();
        const Entry moving = heap[position];
        size_t hole = position;
        while (hole > 0)
        {
            const size_t parent = (hole - 1) / 2;
            if (!(moving.Priority < heap[parent].Priority))
            {
                break;
            }
            Place(hole, heap[parent]);
            hole = parent;
        }
        if (hole == position)
        {
            return false;
        }
        Place(hole, moving);
        return true;
    }

    // Sinks the entry at position below every smaller child: a child is chosen only when
    // strictly smaller than the current choice, so the parent wins ties and the left child wins
    // a tie between the children. (Taking the smaller child, the left on a tie, and moving only
    // when it is strictly smaller than the sinking entry is the same choice.)
    void MaxHeapify(size_t position)
    {
        Entry* heap = Heap();
        const size_t count = Size();
        const Entry moving = heap[position];
        size_t hole = position;
        size_t left = 2 * hole + 1;
        while (left + 1 < count)
        {
            // The great-grandchildren lie in one line and the next generation in two: fetch
            // them while this level is decided.
            const size_t ahead = 8 * hole + 7;
            if (ahead < count)
            {
                __builtin_prefetch(heap + ahead);
                if (2 * ahead + 1 < count)
                {
                    __builtin_prefetch(heap + 2 * ahead + 1);
                }
                if (2 * ahead + 9 < count)
                {
                    __builtin_prefetch(heap + 2 * ahead + 9);
                }
            }
            const size_t child = left + static_cast<size_t>(heap[left + 1].Priority < heap[left].Priority);
            if (!(heap[child].Priority < moving.Priority))
            {
                left = count;  // settled
                break;
            }
            Place(hole, heap[child]);
            hole = child;
            left = 2 * hole + 1;
        }
        // A parent whose only child is the last node.
        if (left + 1 == count && heap[left].Priority < moving.Priority)
        {
            Place(hole, heap[left]);
            hole = left;
        }
        if (hole != position)
        {
            Place(hole, moving);
        }
    }

    void Restore(size_t position)
    {
        if (position == 0 || !SiftUp(position))
        {
            MaxHeapify(position);
        }
    }

    void Place(size_t position, const Entry& entry)
    {
        m_Positions[entry.Row] = static_cast<int32_t>(position);
        Heap()[position] = entry;
    }

    // The key map: bucket heads (row + 1, 0 for none), chained through m_Rows.
    struct KeyMap
    {
        std::vector<uint32_t> Heads;
        uint32_t Count = 0;  // Heads.size(), for a 32-bit modulo
    } m_Dict;
    // The binary heap: position i at storage element i + 1 (see Heap()).
    HeapStorage m_MinBinaryHeap;
    std::shared_ptr<NodePool> m_NodePool;
    // Rows are reused; a row's heap position is kept apart from its node so heap moves write
    // only to this dense table.
    std::vector<Row> m_Rows;
    std::vector<int32_t> m_Positions;
    // The free rows, chained through Row::Next (row + 1, 0 for none).
    uint32_t m_FreeRow = 0;
};

}  // namespace VEX::Kestrel::Core
