// IMinPriorityQueueNodePool: where a MinPriorityQueue gets its nodes and returns the ones it
// no longer holds, so that a user can recycle them.
#pragma once

#include <memory>

#include "kestrel/framework/core/MinPriorityQueueNode.h"

namespace VEX::Kestrel::Core
{

// The node source of a MinPriorityQueue.
template <class TKey, class TValue>
class IMinPriorityQueueNodePool
{
public:
    virtual ~IMinPriorityQueueNodePool() = default;

    virtual std::shared_ptr<MinPriorityQueueNode<TKey, TValue>> Acquire() = 0;
    // Takes back a node that no queue holds any more (its fields already reset).
    virtual void Release(std::shared_ptr<MinPriorityQueueNode<TKey, TValue>> node) = 0;
};

}  // namespace VEX::Kestrel::Core
