// GameLaunchProgressEventArgs: its event id and reset.
#include "game/GameLaunchProgressEventArgs.h"

#include "framework/core/EventIdToTypeMap.h"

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
