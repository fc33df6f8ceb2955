// AndroidNotificationsPlatform: the notifications manager's platform on Android, a thin layer
// over the platform's local-notifications package.
#pragma once

#include <string>

#include "kestrel/online/IGameNotificationsPlatform.h"

namespace SlotNotification::Android
{

// Subscribes to the package's received event while it lives. Main thread only.
class AndroidNotificationsPlatform final : public IGameNotificationsPlatform
{
public:
    AndroidNotificationsPlatform();
    ~AndroidNotificationsPlatform() override;
    AndroidNotificationsPlatform(const AndroidNotificationsPlatform&) = delete;
    AndroidNotificationsPlatform& operator=(const AndroidNotificationsPlatform&) = delete;

    const std::string& DefaultChannelId() const { return m_DefaultChannelId; }
    void SetDefaultChannelId(std::string id) { m_DefaultChannelId = std::move(id); }

    void SetNotificationReceived(Received handler) override { m_Received = std::move(handler); }
    // A new notification on the default channel.
    std::shared_ptr<IGameNotification> CreateNotification() override;
    // ArgumentNullException naming "gameNotification" for none, ArgumentException for one of
    // another platform. An id of 0 takes the one the package picks.
    void ScheduleNotification(const std::shared_ptr<IGameNotification>& gameNotification) override;
    void CancelNotification(int id) override;
    void DismissNotification(int id) override;
    void CancelAllScheduledNotifications() override;
    void DismissAllDisplayedNotifications() override;
    void OnForeground() override {}
    void OnBackground() override {}

    // Unsubscribes from the package; also done by the destructor.
    void Dispose();

private:
    std::string m_DefaultChannelId;
    Received m_Received;
    int m_Subscription = 0;
};

}  // namespace SlotNotification::Android
