// NotchScreenHelper: asks the notch-screen helper class of the Android build whether the screen
// has a notch; the game utilities and the UI toolkit call it.
#pragma once

// Main thread only.
class NotchScreenHelper
{
public:
    NotchScreenHelper() = delete;

    // com.qm.notchscreenfit.NotchScreenHelper.hasNotch(); the Java bridge's errors reach the caller.
    static bool GetAndroidHasNotch();
};
