// LowMemoryEventArgs: the game event for a low-memory warning; no part of the system raises it.
#pragma once

#include "kestrel/game/GameBaseEventArgs.h"

namespace KTOV_Lumen::Slot
{

// Kept for scripts and later parts that want to announce a low-memory warning on the bus.
class LowMemoryEventArgs final : public GameBaseEventArgs
{
public:
    static int TheEventId();
    int EventId() const override { return TheEventId(); }
    void Reset() override {}
};

}  // namespace KTOV_Lumen::Slot
