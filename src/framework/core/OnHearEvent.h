// OnHearEvent: the event bus's listener type.
#pragma once

#include <any>

#include "kestrel/framework/core/BaseEventArgs.h"
#include "kestrel/framework/core/Delegate.h"

namespace VEX::Kestrel::Core
{

// A listener: called with the sender (empty when none was given) and the event's arguments.
// Two listeners are equal when they bind the same function to the same target.
using OnHearEvent = Delegate<void(const std::any& sender, BaseEventArgs& e)>;

}  // namespace VEX::Kestrel::Core
