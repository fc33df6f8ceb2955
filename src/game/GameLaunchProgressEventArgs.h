// GameLaunchProgressEventArgs: the pooled event that tells the launch screen the launch's status.
#pragma once

#include "kestrel/game/GameBaseEventArgs.h"
#include "kestrel/game/GameLaunchStatus.h"

// One per status change or progress step of the launch, taken from the reference pool of its
// class, queued on the event bus and returned to the pool (after Reset) once dispatched.
class GameLaunchProgressEventArgs final : public KTOV_Lumen::Slot::GameBaseEventArgs
{
public:
    static int TheEventId();
    int EventId() const override { return TheEventId(); }

    // Back to Init, progress 0, not immediate.
    void Reset() override;

    ::GameLaunchStatus GameLaunchStatus = ::GameLaunchStatus::Init;
    // The fraction done within the status; the launch keeps it within 0..1.
    float CurrentStatusProgress = 0;
    bool Immediately = false;
};
