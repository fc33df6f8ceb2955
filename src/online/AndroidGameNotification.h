// AndroidGameNotification: a game notification over one record of the platform's notifications
// package.
#pragma once

#include <string>

#include "kestrel/online/IGameNotification.h"
#include "kestrel/platform/DeviceNotifications.h"

namespace SlotNotification::Android
{

// Subtitle always reads null; Group is the channel it is delivered on; daily sets the record's
// repeat interval to one day.
class AndroidGameNotification final : public IGameNotification
{
public:
    // Script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        // No members are added here, so scripts use what IGameNotification declares.
        d.template Base<IGameNotification>();
    }

    // Starts with id 0, an empty channel and a default record, to be filled through the setters.
    AndroidGameNotification() = default;
    AndroidGameNotification(int id, Platform::DeviceNotifications::Record record, std::string channel);

    int Id() const override { return m_Id; }
    void SetId(int id) override { m_Id = id; }
    std::optional<std::string> Title() const override { return m_Record.title; }
    // Null is stored as an empty text, so it reads back as "" and not as null. The body, group and
    // icon setters do the same.
    void SetTitle(const std::optional<std::string>& title) override { m_Record.title = title.value_or(""); }
    std::optional<std::string> Body() const override { return m_Record.text; }
    void SetBody(const std::optional<std::string>& body) override { m_Record.text = body.value_or(""); }
    std::optional<std::string> Subtitle() const override { return std::nullopt; }
    void SetSubtitle(const std::optional<std::string>&) override {}
    std::optional<std::string> Group() const override { return DeliveredChannel; }
    // Changes DeliveredChannel only; the record is not touched, so the two have to be handed on
    // together.
    void SetGroup(const std::optional<std::string>& group) override { DeliveredChannel = group.value_or(""); }
    int BadgeNumber() const override { return m_Record.number; }
    void SetBadgeNumber(int number) override { m_Record.number = number; }
    int64_t DeliveryTime() const override { return m_Record.fireTime; }
    // Stored as given, with no conversion.
    void SetDeliveryTime(int64_t ticks) override { m_Record.fireTime = ticks; }
    bool Scheduled() const override { return m_Scheduled; }
    std::optional<std::string> SmallIcon() const override { return m_Record.smallIcon; }
    void SetSmallIcon(const std::optional<std::string>& icon) override
    {
        m_Record.smallIcon = icon.value_or("");
    }
    std::optional<std::string> LargeIcon() const override { return m_Record.largeIcon; }
    void SetLargeIcon(const std::optional<std::string>& icon) override
    {
        m_Record.largeIcon = icon.value_or("");
    }
    // Worked out from the record, not stored: any repeat interval counts as daily, including one
    // that came with the constructor's record.
    bool IsDaily() const override { return m_Record.repeatInterval.has_value(); }
    void SetIsDaily(bool daily) override;

    // The reference points into this object, so it must not outlive it, and later setter calls
    // show through it.
    const Platform::DeviceNotifications::Record& Record() const { return m_Record; }
    // One-way: no setter here puts the flag back to false, even when the content changes
    // afterwards.
    void MarkScheduled() { m_Scheduled = true; }

    std::string DeliveredChannel;

private:
    int m_Id = 0;
    Platform::DeviceNotifications::Record m_Record;
    bool m_Scheduled = false;
};

}  // namespace SlotNotification::Android
