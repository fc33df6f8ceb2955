// GameLaunchProgressEventArgs: its event id and reset.
#include "kestrel/game/GameLaunchProgressEventArgs.h"

#include "kestrel/framework/core/EventIdToTypeMap.h"

// Gives the progress event one id, generated on the first call and kept from then on, and restores
// its start values for reuse.
int GameLaunchProgressEventArgs::TheEventId()
{
    static const int s_Id = VEX::Kestrel::Core::EventIdToTypeMap::Generate<GameLaunchProgressEventArgs>();
    return s_Id;
}

void GameLaunchProgressEventArgs::Reset()
{
    Immediately = false;
    GameLaunchStatus = ::GameLaunchStatus::Init;
    CurrentStatusProgress = 0;
}
