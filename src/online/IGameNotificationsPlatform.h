// IGameNotificationsPlatform: what the notifications manager needs of a platform's notifications.
#pragma once

#include <functional>
#include <memory>

#include "kestrel/online/IGameNotification.h"

namespace SlotNotification
{

class IGameNotificationsPlatform
{
public:
    using Received = std::function<void(const std::shared_ptr<IGameNotification>&)>;

    virtual ~IGameNotificationsPlatform() = default;

    // One handler; a new one replaces it, an empty one removes it.
    virtual void SetNotificationReceived(Received handler) = 0;
    virtual std::shared_ptr<IGameNotification> CreateNotification() = 0;
    virtual void ScheduleNotification(const std::shared_ptr<IGameNotification>& notification) = 0;
    virtual void CancelNotification(int id) = 0;
    virtual void DismissNotification(int id) = 0;
    virtual void CancelAllScheduledNotifications() = 0;
    virtual void DismissAllDisplayedNotifications() = 0;
    virtual void OnForeground() = 0;
    virtual void OnBackground() = 0;
};

}  // namespace SlotNotification
