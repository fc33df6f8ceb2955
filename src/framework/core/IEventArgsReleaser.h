// IEventArgsReleaser: takes back each event's arguments once the bus has dispatched them.
#pragma once

#include <memory>

#include "kestrel/framework/core/BaseEventArgs.h"

namespace VEX::Kestrel::Core
{

// Receives the arguments after every dispatch, with their ownership, typically to reset them and
// return them to their pool. Arguments the bus discards unseen are destroyed instead.
class IEventArgsReleaser
{
public:
    virtual ~IEventArgsReleaser() = default;

    virtual void Release(std::unique_ptr<BaseEventArgs> eventArgs) = 0;
};

}  // namespace VEX::Kestrel::Core
