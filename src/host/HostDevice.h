// HostDevice: what the headless device carries for the game: the maker's Android helper class.
#pragma once

// kestrel-host plays an Android device that has the game's own Java helper class
// "com/tarnwick/velbrook/QmSDKCommon" installed, as the real app package has: no notification
// opened the app (the four notification getters answer null), "jniGetUUID" answers the engine's
// device unique identifier, and "appQuit" asks the player to stop; and the running activity
// (UnityPlayer.currentActivity), whose package info answers the deployment's version code
// ("AppVersionCode", 1 when the deployment gives none).
class HostDevice
{
public:
    HostDevice() = delete;

    static constexpr const char* kHelperClass = "com/tarnwick/velbrook/QmSDKCommon";

    static void InstallHelperClass();
};
