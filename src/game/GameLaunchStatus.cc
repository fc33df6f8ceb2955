// GameLaunchStatus: the names of the launch's statuses, for logs and the host's report.
#include "kestrel/game/GameLaunchStatus.h"

// Turns a launch status into a string literal spelled like its enumerator, so the caller never
// frees the result and may keep the pointer.
const char* GameLaunchStatusName(GameLaunchStatus status)
{
    switch (status)
    {
        case GameLaunchStatus::Init:
            return "Init";
        case GameLaunchStatus::VersionChecking:
            return "VersionChecking";
        case GameLaunchStatus::PreparingAssets:
            return "PreparingAssets";
        case GameLaunchStatus::CheckingAssetUpdate:
            return "CheckingAssetUpdate";
        case GameLaunchStatus::DoingAssetUpdate:
            return "DoingAssetUpdate";
        case GameLaunchStatus::DoingAssetFailed:
            return "DoingAssetFailed";
        case GameLaunchStatus::DoingAssetCompleted:
            return "DoingAssetCompleted";
        case GameLaunchStatus::LoadingAssets:
            return "LoadingAssets";
        case GameLaunchStatus::StartingUpLuaManager:
            return "StartingUpLuaManager";
        case GameLaunchStatus::End:
            return "End";
    }
    // Reached only by a value outside the enumerators, such as 10 cast to the type. With no
    // default label in the switch, compilers that check for unhandled enumerators can point out a
    // newly added status.
    return "Unknown";
}
