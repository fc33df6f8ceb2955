// IGameNotification: one local notification as the game sets it up, whatever the platform.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace SlotNotification
{

// DeliveryTime is local time in 100-nanosecond ticks since 0001-01-01 00:00 (see
// Platform::DeviceNotifications). An Id of 0 means none yet.
class IGameNotification
{
public:
    // Script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        using N = IGameNotification;
        // Each pair gives scripts a getter and a setter; Scheduled has a getter alone, so scripts
        // can read it but not change it. A new accessor reaches scripts only if it is also listed
        // here.
        d.Property("Id", &N::Id, &N::SetId)
            .Property("Title", &N::Title, &N::SetTitle)
            .Property("Body", &N::Body, &N::SetBody)
            .Property("Subtitle", &N::Subtitle, &N::SetSubtitle)
            .Property("Group", &N::Group, &N::SetGroup)
            .Property("BadgeNumber", &N::BadgeNumber, &N::SetBadgeNumber)
            .Property("DeliveryTime", &N::DeliveryTime, &N::SetDeliveryTime)
            .Property("Scheduled", &N::Scheduled)
            .Property("SmallIcon", &N::SmallIcon, &N::SetSmallIcon)
            .Property("LargeIcon", &N::LargeIcon, &N::SetLargeIcon)
            .Property("IsDaily", &N::IsDaily, &N::SetIsDaily);
    }

    // Virtual, so that deleting an implementation through a pointer to this interface runs its own
    // destructor.
    virtual ~IGameNotification() = default;

    virtual int Id() const = 0;
    // GameNotificationsManager::ScheduleNotification gives the notification a new id, so one set
    // before that call does not last.
    virtual void SetId(int id) = 0;
    // The optional texts keep "not set" (nullopt) apart from an empty string, and an
    // implementation has to accept both.
    virtual std::optional<std::string> Title() const = 0;
    virtual void SetTitle(const std::optional<std::string>& title) = 0;
    virtual std::optional<std::string> Body() const = 0;
    virtual void SetBody(const std::optional<std::string>& body) = 0;
    virtual std::optional<std::string> Subtitle() const = 0;
    virtual void SetSubtitle(const std::optional<std::string>& subtitle) = 0;
    virtual std::optional<std::string> Group() const = 0;
    virtual void SetGroup(const std::optional<std::string>& group) = 0;
    // A plain int, unlike the texts, so the type itself has no way to say that no number was set.
    virtual int BadgeNumber() const = 0;
    virtual void SetBadgeNumber(int number) = 0;
    // One second is 10,000,000 ticks, so a delivery one minute from now is
    // GameNotificationsManager::LocalNow() plus 600,000,000. UTC ticks would shift the delivery by
    // the device's time zone offset.
    virtual int64_t DeliveryTime() const = 0;
    virtual void SetDeliveryTime(int64_t ticks) = 0;
    virtual bool Scheduled() const = 0;
    virtual std::optional<std::string> SmallIcon() const = 0;
    virtual void SetSmallIcon(const std::optional<std::string>& icon) = 0;
    virtual std::optional<std::string> LargeIcon() const = 0;
    virtual void SetLargeIcon(const std::optional<std::string>& icon) = 0;
    virtual bool IsDaily() const = 0;
    virtual void SetIsDaily(bool daily) = 0;
};

}  // namespace SlotNotification
