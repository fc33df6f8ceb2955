// DefaultMinPriorityQueueNodePool: the node pool a MinPriorityQueue uses when given none; it
// makes a new node for every entry and keeps nothing.
#pragma once

#include <memory>

#include "framework/core/IMinPriorityQueueNodePool.h"

namespace VEX::Kestrel::Core
{

// A pool that does not pool: every Acquire is a new node, Release drops it.
template <class TKey, class TValue>
class DefaultMinPriorityQueueNodePool : public IMinPriorityQueueNodePool<TKey, TValue>
{
public:
    std::shared_ptr<MinPriorityQueueNode<TKey, TValue>> Acquire() override
    {
        return std::make_shared<MinPriorityQueueNode<TKey, TValue>>();
    }

    void Release(std::shared_ptr<MinPriorityQueueNode<TKey, TValue>>) override {}
};

}  // namespace VEX::Kestrel::Core
