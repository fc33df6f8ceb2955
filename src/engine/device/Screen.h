// Screen: the size, density, safe area and orientation of the device's screen.
#pragma once

#include <functional>

#include "kestrel/engine/device/ScreenOrientation.h"
#include "kestrel/engine/device/SleepTimeout.h"
#include "kestrel/engine/math/Rect.h"

namespace Engine
{

// Stands for the engine's screen queries. The host (or a test) sets the values; headless they
// start as a 1920 x 1080 landscape-left screen of unknown density (dpi 0) whose safe area is the
// whole screen. Main thread only.
class Screen
{
public:
    Screen() = delete;

    static int width();
    static int height();
    // Dots per inch; 0 when the device does not say.
    static float dpi();
    // In pixels from the lower-left corner; the whole screen unless set.
    static Rect safeArea();
    static ScreenOrientation orientation();
    // Seconds without input before the screen dims, or a SleepTimeout value (SystemSetting unless
    // set); headless it is recorded only.
    static int sleepTimeout();
    static void SetSleepTimeout(int value);

    // A change of size calls the size listeners (root canvases follow the screen that way).
    static void SetSize(int width, int height);
    static void SetDpi(float dpi);
    static void SetSafeArea(Rect area);
    // Back to the whole screen, following later size changes.
    static void ResetSafeArea();
    static void SetOrientation(ScreenOrientation orientation);
    // The headless defaults again; size listeners stay.
    static void Reset();

    static int AddSizeListener(std::function<void()> listener);
    static void RemoveSizeListener(int id);
};

}  // namespace Engine
