// DeviceNotifications: the channels, the scheduled and displayed lists, the clock and delivery.
#include "kestrel/platform/DeviceNotifications.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <ctime>
#include <utility>

#include "kestrel/engine/object/GlobalState.h"

namespace Platform
{

namespace
{

// 1970-01-01 00:00 in ticks.
constexpr int64_t kUnixEpochTicks = 621'355'968'000'000'000;

// Simulates a device's notification store: sent notifications go into a scheduled list, and
// AdvanceClock moves those that fall due into the displayed list and tells the handlers. Each list
// holds at most one entry per id, because adding an entry first removes the one with the same id.
// All state sits in one struct behind State(), so Reset restores every default, id counters
// included, with a single assignment.
struct NotificationState
{
    std::vector<DeviceNotifications::Channel> channels;
    std::vector<DeviceNotifications::Entry> scheduled;
    std::vector<DeviceNotifications::Entry> displayed;
    std::vector<std::pair<int, DeviceNotifications::Received>> handlers;
    int nextHandler = 1;
    int nextId = 1;
    // Empty means that Now follows the system clock; once set, time stands still between calls to
    // SetClock and AdvanceClock.
    std::optional<int64_t> clock;
};

NotificationState& State()
{
    static NotificationState state;
    return state;
}

[[maybe_unused]] const bool s_Joined = ::Engine::GlobalState::Join(&DeviceNotifications::Reset);

void Schedule(DeviceNotifications::Entry entry)
{
    auto& scheduled = State().scheduled;
    // Erasing before appending also moves a rescheduled id to the back of the list, which decides
    // its turn among equal fire times.
    std::erase_if(scheduled, [&](const auto& e) { return e.id == entry.id; });
    scheduled.push_back(std::move(entry));
}

}  // namespace

void DeviceNotifications::RegisterChannel(const Channel& channel)
{
    auto& channels = State().channels;
    std::erase_if(channels, [&](const Channel& c) { return c.id == channel.id; });
    channels.push_back(channel);
}

std::vector<DeviceNotifications::Channel> DeviceNotifications::Channels()
{
    return State().channels;
}

int DeviceNotifications::SendNotification(const Record& record, const std::string& channel)
{
    NotificationState& state = State();
    const int id = state.nextId;
    // INT32_MAX is followed by 1, which avoids signed overflow and keeps the ids positive.
    state.nextId = state.nextId == INT32_MAX ? 1 : state.nextId + 1;
    Schedule({id, record, channel});
    return id;
}

void DeviceNotifications::SendNotificationWithExplicitID(const Record& record, const std::string& channel,
                                                         int id)
{
    Schedule({id, record, channel});
}

void DeviceNotifications::CancelScheduledNotification(int id)
{
    std::erase_if(State().scheduled, [id](const Entry& e) { return e.id == id; });
}

void DeviceNotifications::CancelDisplayedNotification(int id)
{
    std::erase_if(State().displayed, [id](const Entry& e) { return e.id == id; });
}

void DeviceNotifications::CancelAllScheduledNotifications()
{
    State().scheduled.clear();
}

void DeviceNotifications::CancelAllDisplayedNotifications()
{
    State().displayed.clear();
}

int DeviceNotifications::AddNotificationReceived(Received handler)
{
    NotificationState& state = State();
    const int id = state.nextHandler++;
    state.handlers.emplace_back(id, std::move(handler));
    return id;
}

void DeviceNotifications::RemoveNotificationReceived(int id)
{
    std::erase_if(State().handlers, [id](const auto& h) { return h.first == id; });
}

int64_t DeviceNotifications::Now()
{
    if (State().clock)
    {
        return *State().clock;
    }
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    const int64_t micros = duration_cast<microseconds>(now.time_since_epoch()).count();
    // Microseconds times 10 give ticks. The zone offset comes in seconds, so an hour east of UTC
    // adds 3600 * 1'000'000 * 10 = 36'000'000'000 ticks.
    return kUnixEpochTicks + (micros + static_cast<int64_t>(local.tm_gmtoff) * 1'000'000) * 10;
}

std::vector<DeviceNotifications::Entry> DeviceNotifications::Scheduled()
{
    return State().scheduled;
}

std::vector<DeviceNotifications::Entry> DeviceNotifications::Displayed()
{
    return State().displayed;
}

void DeviceNotifications::SetClock(int64_t ticks)
{
    // Only sets the time. Entries this makes due wait for the next AdvanceClock, for which an
    // advance of 0 seconds is enough.
    State().clock = ticks;
}

void DeviceNotifications::AdvanceClock(double seconds)
{
    NotificationState& state = State();
    const int64_t now =
        Now() + static_cast<int64_t>(std::llround(seconds * static_cast<double>(kTicksPerSecond)));
    // Stored before any delivery, so a handler that calls Now gets the new time. If no clock was
    // set, this also freezes the real one.
    state.clock = now;
    while (true)
    {
        // Each pass searches afresh, since the erase, the repeat and the handlers can all change
        // the list. An entry that a handler schedules for a time already past is therefore
        // delivered in this same call.
        auto& scheduled = state.scheduled;
        const auto due = std::min_element(scheduled.begin(), scheduled.end(),
                                          [](const Entry& a, const Entry& b)
                                          { return a.record.fireTime < b.record.fireTime; });
        if (due == scheduled.end() || due->record.fireTime > now)
        {
            return;
        }
        // Copied out, because the erase destroys the element that due points to.
        const Entry entry = *due;
        scheduled.erase(due);
        if (entry.record.repeatInterval && *entry.record.repeatInterval > 0)
        {
            // Missed repeats are not shown again: the next one is the first after now.
            const int64_t interval = *entry.record.repeatInterval;
            Entry next = entry;
            // With fire time 100, interval 30 and now 170, this adds (70 / 30 + 1) * 30 = 90 and
            // gives 190. With now at 160 it is also 190, since a repeat falling exactly on now
            // counts as missed.
            next.record.fireTime += ((now - entry.record.fireTime) / interval + 1) * interval;
            // Queued before the handlers run, so a handler can cancel the repeat by its id.
            scheduled.push_back(next);
        }
        std::erase_if(state.displayed, [&](const Entry& e) { return e.id == entry.id; });
        state.displayed.push_back(entry);
        // A copy: a handler may add or remove handlers.
        const auto handlers = state.handlers;
        // A handler removed during this round is still called in it, and one added waits for the
        // next delivery.
        for (const auto& [id, handler] : handlers)
        {
            handler(entry.id, entry.record, entry.channel);
        }
    }
}

size_t DeviceNotifications::HandlerCount()
{
    return State().handlers.size();
}

void DeviceNotifications::Reset()
{
    State() = NotificationState{};
}

}  // namespace Platform
