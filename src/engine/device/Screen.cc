// Screen: process-wide values under one lock; size listeners are called outside it.
#include "engine/device/Screen.h"

#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "engine/object/GlobalState.h"

namespace Engine
{

namespace
{

struct State
{
    std::mutex mutex;
    int width = 1920;
    int height = 1080;
    float dpi = 0;
    std::optional<Rect> safeArea;
    ScreenOrientation orientation = ScreenOrientation::LandscapeLeft;
    int sleepTimeout = SleepTimeout::SystemSetting;
    int nextListener = 1;
    std::vector<std::pair<int, std::shared_ptr<std::function<void()>>>> listeners;
};

State& GetState()
{
    static State state;
    return state;
}

void NotifySize()
{
    State& s = GetState();
    std::vector<std::shared_ptr<std::function<void()>>> listeners;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        for (const auto& entry : s.listeners)
        {
            listeners.push_back(entry.second);
        }
    }
    for (const auto& listener : listeners)
    {
        (*listener)();
    }
}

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
    SetSize(1920, 1080);
}

int Screen::AddSizeListener(std::function<void()> listener)
{
    State& s = GetState();
    std::lock_guard<std::mutex> lock(s.mutex);
    const int id = s.nextListener++;
    s.listeners.emplace_back(id, std::make_shared<std::function<void()>>(std::move(listener)));
    return id;
}

void Screen::RemoveSizeListener(int id)
{
    State& s = GetState();
    std::lock_guard<std::mutex> lock(s.mutex);
    std::erase_if(s.listeners, [id](const auto& entry) { return entry.first == id; });
}

}  // namespace Engine
