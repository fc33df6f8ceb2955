// HeadlessDevice: what a headless device carries for the game: the maker's Android helper class.
#pragma once

#include <cstdint>

namespace Platform
{

// A program that plays the game without a phone (kestrel-host, an embedding's tests) stands in for
// an Android device that has the game's own Java helper class "com/tarnwick/velbrook/QmSDKCommon"
// installed, as the real app package has: no notification opened the app (the four notification
// getters answer null), "jniGetUUID" answers the engine's device unique identifier, and "appQuit"
// asks the player to stop; and the running activity (UnityPlayer.currentActivity), whose package
// info answers the given version code (the deployment's "AppVersionCode").
class HeadlessDevice
{
public:
    HeadlessDevice() = delete;

    static constexpr const char* kHelperClass = "com/tarnwick/velbrook/QmSDKCommon";

    static void InstallHelperClass(int32_t versionCode);
};

}  // namespace Platform
