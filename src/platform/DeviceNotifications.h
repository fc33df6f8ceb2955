// DeviceNotifications: stands in for the platform's local-notifications package (channels,
// sending with or without an explicit id, cancelling scheduled and displayed notifications, the
// received event) and for the device's local clock it fires by.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Platform
{

// Records what the device would show. Notifications become due by the local clock: the real one
// until a test or the host sets the clock, after which only AdvanceClock moves it and delivers
// the due ones (shown, then the received event). Main thread only.
class DeviceNotifications
{
public:
    DeviceNotifications() = delete;

    // Local date and time as 100-nanosecond ticks since 0001-01-01 00:00.
    static constexpr int64_t kTicksPerSecond = 10'000'000;
    static constexpr int64_t kTicksPerDay = 86'400 * kTicksPerSecond;
    // The ticks of 9999-12-31 23:59:59.9999999, the last time there is.
    static constexpr int64_t kMaxTicks = 3'155'378'975'999'999'999;

    struct Channel
    {
        std::string id;
        std::string name;
        std::string description;
        int importance = 0;
        bool canBypassDnd = false;
        bool canShowBadge = true;
        bool enableLights = false;
        bool enableVibration = true;
        int lockScreenVisibility = 0;
        std::optional<std::vector<int64_t>> vibrationPattern;
    };

    // One notification as the package holds it.
    struct Record
    {
        std::string title;
        std::string text;
        int number = 0;
        int64_t fireTime = 0;
        std::string smallIcon;
        std::string largeIcon;
        // Set for a repeating notification.
        std::optional<int64_t> repeatInterval;
    };

    struct Entry
    {
        int id = 0;
        Record record;
        std::string channel;
    };

    using Received = std::function<void(int id, const Record& record, const std::string& channel)>;

    static void RegisterChannel(const Channel& channel);
    static std::vector<Channel> Channels();
    // The package picks the id (never 0).
    static int SendNotification(const Record& record, const std::string& channel);
    // Replaces a scheduled notification with the same id.
    static void SendNotificationWithExplicitID(const Record& record, const std::string& channel, int id);
    static void CancelScheduledNotification(int id);
    static void CancelDisplayedNotification(int id);
    static void CancelAllScheduledNotifications();
    static void CancelAllDisplayedNotifications();
    static int AddNotificationReceived(Received handler);
    static void RemoveNotificationReceived(int id);

    // The local time now.
    static int64_t Now();

    // Test and host side.
    static std::vector<Entry> Scheduled();
    static std::vector<Entry> Displayed();
    static void SetClock(int64_t ticks);
    // Moves the set clock on and delivers every scheduled notification now due, in order of fire
    // time; a repeating one is scheduled again one interval on.
    static void AdvanceClock(double seconds);
    static size_t HandlerCount();
    static void Reset();
};

}  // namespace Platform
