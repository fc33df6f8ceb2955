// SenderEventPair: one event waiting in the bus's queue.
#pragma once

#include <any>
#include <memory>

#include "kestrel/framework/core/BaseEventArgs.h"

namespace VEX::Kestrel::Core
{

// A queued event: its sender (empty when none) and its arguments, owned by the queue.
struct SenderEventPair
{
    std::any Sender;
    std::unique_ptr<BaseEventArgs> EventArgs;
};

}  // namespace VEX::Kestrel::Core
