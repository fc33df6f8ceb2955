// DefaultMinPriorityQueueNodePool: the node pool a MinPriorityQueue uses when given none; it
// makes a new node for every entry and keeps nothing.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "kestrel/framework/core/IMinPriorityQueueNodePool.h"

namespace VEX::Kestrel::Core
{

namespace detail
{

// Memory for the nodes of one pool, carved from blocks so that nodes made one after another lie
// side by side and a freed node's memory serves the next one without a trip to the allocator.
// Blocks go back to the system once the pool and every node it made are gone. A node may be
// dropped on any thread, hence the lock.
class NodeBlocks
{
public:
    void* Take(size_t size)
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        if (m_SlotSize == 0)
        {
            // A node that fits in a cache line gets one of its own, counts and all, so one fetch
            // brings in everything a queue reads of it.
            const size_t unit = size <= kLine ? kLine : kAlign;
            m_SlotSize = (std::max(size, sizeof(FreeSlot)) + unit - 1) / unit * unit;
        }
        if (size > m_SlotSize)
        {
            return nullptr;
        }
        void* slot;
        if (m_Free != nullptr)
        {
            slot = m_Free;
            m_Free = m_Free->Next;
        }
        else
        {
            if (m_Bump == m_BumpEnd)
            {
                AddBlock();
            }
            slot = m_Bump;
            m_Bump += m_SlotSize;
        }
        ++m_Live;
        return slot;
    }

    // Returns whether these blocks are no longer needed (the pool is gone and so is every node).
    bool Give(void* memory)
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        auto* slot = static_cast<FreeSlot*>(memory);
        slot->Next = m_Free;
        m_Free = slot;
        return --m_Live == 0 && m_PoolGone;
    }

    // Returns whether these blocks are no longer needed (no node is still alive).
    bool PoolGone()
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_PoolGone = true;
        return m_Live == 0;
    }

    // Whether Take serves a request of this size (the first request fixes the slot size). Read
    // unlocked: only memory handed out after the size was fixed ever comes back.
    bool Serves(size_t size) const { return size <= m_SlotSize; }

    ~NodeBlocks()
    {
        for (std::byte* block : m_Blocks)
        {
            ::operator delete (block, std::align_val_t{kLine});
        }
    }

private:
    struct FreeSlot
    {
        FreeSlot* Next;
    };
    static constexpr size_t kAlign = alignof(std::max_align_t);
    static constexpr size_t kLine = 64;
    static constexpr size_t kMaxSlotsPerBlock = 4096;

    void AddBlock()
    {
        // Blocks grow with the pool, so a small queue stays small.
        const size_t slots = std::min(kMaxSlotsPerBlock, size_t{16} << std::min<size_t>(m_Blocks.size(), 8));
        m_Blocks.reserve(m_Blocks.size() + 1);
        auto* block = static_cast<std::byte*>(::operator new (slots* m_SlotSize, std::align_val_t{kLine}));
        m_Blocks.push_back(block);
        m_Bump = block;
        m_BumpEnd = block + slots * m_SlotSize;
    }

    std::mutex m_Lock;
    std::vector<std::byte*> m_Blocks;
    std::byte* m_Bump = nullptr;
    std::byte* m_BumpEnd = nullptr;
    FreeSlot* m_Free = nullptr;
    size_t m_SlotSize = 0;
    size_t m_Live = 0;
    bool m_PoolGone = false;
};

// Hands single objects out of NodeBlocks (anything else, and anything too large or too strictly
// aligned, goes to the global allocator).
template <class T>
class NodeBlockAllocator
{
public:
    using value_type = T;

    explicit NodeBlockAllocator(NodeBlocks* blocks) : m_Blocks(blocks) {}
    template <class U>
    NodeBlockAllocator(const NodeBlockAllocator<U>& other) : m_Blocks(other.m_Blocks)
    {
    }

    T* allocate(size_t count)
    {
        if (count == 1 && alignof(T) <= alignof(std::max_align_t))
        {
            if (void* memory = m_Blocks->Take(sizeof(T)))
            {
                return static_cast<T*>(memory);
            }
        }
        return std::allocator<T>().allocate(count);
    }

    void deallocate(T* items, size_t count)
    {
        if (count == 1 && alignof(T) <= alignof(std::max_align_t) && m_Blocks->Serves(sizeof(T)))
        {
            if (m_Blocks->Give(items))
            {
                delete m_Blocks;
            }
            return;
        }
        std::allocator<T>().deallocate(items, count);
    }

    template <class U>
    bool operator==(const NodeBlockAllocator<U>& other) const
    {
        return m_Blocks == other.m_Blocks;
    }

private:
    template <class U>
    friend class NodeBlockAllocator;
    NodeBlocks* m_Blocks;
};

}  // namespace detail

// A pool that does not pool: every Acquire is a new node, Release drops it. The nodes' memory
// comes from blocks of its own and is reused once a node is gone.
template <class TKey, class TValue>
class DefaultMinPriorityQueueNodePool : public IMinPriorityQueueNodePool<TKey, TValue>
{
public:
    DefaultMinPriorityQueueNodePool() = default;
    DefaultMinPriorityQueueNodePool(const DefaultMinPriorityQueueNodePool&) = delete;
    DefaultMinPriorityQueueNodePool& operator=(const DefaultMinPriorityQueueNodePool&) = delete;

    ~DefaultMinPriorityQueueNodePool() override
    {
        if (m_Blocks->PoolGone())
        {
            delete m_Blocks;
        }
    }

    std::shared_ptr<MinPriorityQueueNode<TKey, TValue>> Acquire() override
    {
        return std::allocate_shared<MinPriorityQueueNode<TKey, TValue>>(
            detail::NodeBlockAllocator<MinPriorityQueueNode<TKey, TValue>>(m_Blocks));
    }

    void Release(std::shared_ptr<MinPriorityQueueNode<TKey, TValue>>) override {}

private:
    detail::NodeBlocks* m_Blocks = new detail::NodeBlocks;
};

}  // namespace VEX::Kestrel::Core
