// GameLaunchStatus: the stages of the launch, in the order the launch passes them.
#pragma once

// The launch screen maps each status onto a stretch of its progress bar. DoingAssetCompleted is
// never set by the launch; it stays for scenes and scripts that name it.
enum class GameLaunchStatus : int
{
    Init = 0,
    VersionChecking = 1,
    PreparingAssets = 2,
    CheckingAssetUpdate = 3,
    DoingAssetUpdate = 4,
    DoingAssetFailed = 5,
    DoingAssetCompleted = 6,
    LoadingAssets = 7,
    StartingUpLuaManager = 8,
    End = 9,
};

// "Init", "VersionChecking", ...; "Unknown" for a value outside the list.
const char* GameLaunchStatusName(GameLaunchStatus status);
