// Screen: process-wide values under one lock; size listeners are called outside it.
#include "kestrel/engine/device/Screen.h"

#include <mutex>
#include <optional>
#include <utility>

#include "kestrel/framework/core/ListenerList.h"

#include "kestrel/engine/object/GlobalState.h"

namespace Engine
{

namespace
{

// Holds the screen values set by the host and hands out copies, with a mutex taken for each read
// or write of them. SetSize is the one setter that notifies: it stores the size, releases the lock
// and then invokes the listeners, so a listener can call width() or safeArea() without locking the
// same mutex twice.
struct State
{
    std::mutex mutex;
    int width = 1920;
    int height = 1080;
    float dpi = 0;
    // Empty stands for the whole screen, so no copy of the size has to be kept in step.
    std::optional<Rect> safeArea;
    ScreenOrientation orientation = ScreenOrientation::LandscapeLeft;
    int sleepTimeout = SleepTimeout::SystemSetting;
    // Used without holding the mutex above.
    VEX::Kestrel::Core::ListenerList<std::function<void()>, std::mutex> listeners;
};

State& GetState()
{
    static State state;
    return state;
}

void NotifySize()
{
    GetState().listeners.Invoke();
}

// State holds a mutex and cannot be assigned afresh, so Reset, which sets the fields one by one,
// is joined instead.
[[maybe_unused]] const bool s_Joined = GlobalState::Join(&Screen::Reset);

}  // namespace

int Screen::width()
{
    std::lock_guard<std::mutex> lock(GetState().mutex);
    return GetState().width;
}

int Screen::height()
{
    std::lock_guard<std::mutex> lock(GetState().mutex);
    return GetState().height;
}

float Screen::dpi()
{
    std::lock_guard<std::mutex> lock(GetState().mutex);
    return GetState().dpi;
}

Rect Screen::safeArea()
{
    State& s = GetState();
    std::lock_guard<std::mutex> lock(s.mutex);
    // With no area set, a size of 800 x 600 gives (0, 0, 800, 600). An area that was set is
    // returned as it is and does not scale with the size.
    return s.safeArea.value_or(Rect{0, 0, static_cast<float>(s.width), static_cast<float>(s.height)});
}

ScreenOrientation Screen::orientation()
{
    std::lock_guard<std::mutex> lock(GetState().mutex);
    return GetState().orientation;
}

int Screen::sleepTimeout()
{
    std::lock_guard<std::mutex> lock(GetState().mutex);
    return GetState().sleepTimeout;
}

void Screen::SetSleepTimeout(int value)
{
    std::lock_guard<std::mutex> lock(GetState().mutex);
    GetState().sleepTimeout = value;
}

void Screen::SetSize(int width, int height)
{
    State& s = GetState();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        // Setting the current size again calls no listener.
        if (s.width == width && s.height == height)
        {
            return;
        }
        s.width = width;
        s.height = height;
    }
    NotifySize();
}

void Screen::SetDpi(float dpi)
{
    std::lock_guard<std::mutex> lock(GetState().mutex);
    GetState().dpi = dpi;
}

void Screen::SetSafeArea(Rect area)
{
    std::lock_guard<std::mutex> lock(GetState().mutex);
    GetState().safeArea = area;
}

void Screen::ResetSafeArea()
{
    std::lock_guard<std::mutex> lock(GetState().mutex);
    GetState().safeArea.reset();
}

void Screen::SetOrientation(ScreenOrientation orientation)
{
    std::lock_guard<std::mutex> lock(GetState().mutex);
    GetState().orientation = orientation;
}

void Screen::Reset()
{
    {
        std::lock_guard<std::mutex> lock(GetState().mutex);
        State& s = GetState();
        s.dpi = 0;
        s.safeArea.reset();
        s.orientation = ScreenOrientation::LandscapeLeft;
        s.sleepTimeout = SleepTimeout::SystemSetting;
    }
    // Called after the block has released the mutex, which SetSize takes itself. Listeners run
    // only if the size differs from 1920 x 1080, and they then see the other defaults already in
    // place.
    SetSize(1920, 1080);
}

int Screen::AddSizeListener(std::function<void()> listener)
{
    return GetState().listeners.Add(std::move(listener));
}

void Screen::RemoveSizeListener(int id)
{
    GetState().listeners.Remove(id);
}

}  // namespace Engine
