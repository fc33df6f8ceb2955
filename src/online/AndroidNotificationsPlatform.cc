// AndroidNotificationsPlatform: sending, cancelling and the received event.
#include "kestrel/online/AndroidNotificationsPlatform.h"

#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/online/AndroidGameNotification.h"
#include "kestrel/platform/DeviceNotifications.h"

using Platform::DeviceNotifications;

namespace SlotNotification::Android
{

// Maps the game's notification calls onto DeviceNotifications. The constructor subscribes to the
// received event and wraps an arriving record in an AndroidGameNotification for the installed
// handler; its callback captures this, so Dispose must unsubscribe before the object goes. Sending
// starts with CreateNotification, which sets the channel, and ends in ScheduleNotification, which
// fills in an id where none was given. The cancel calls act on scheduled notifications, the
// dismiss calls on displayed ones.
AndroidNotificationsPlatform::AndroidNotificationsPlatform()
{
    m_Subscription = DeviceNotifications::AddNotificationReceived(
        [this](int id, const DeviceNotifications::Record& record, const std::string& channel)
        {
            // The handler is looked up when an event arrives, so one set after construction still
            // gets later events; with none set the event is dropped.
            if (m_Received)
            {
                m_Received(std::make_shared<AndroidGameNotification>(id, record, channel));
            }
        });
}

AndroidNotificationsPlatform::~AndroidNotificationsPlatform()
{
    Dispose();
}

void AndroidNotificationsPlatform::Dispose()
{
    // Zero stands for no subscription, so a second call, such as the destructor's after an
    // explicit Dispose, does nothing.
    if (m_Subscription != 0)
    {
        DeviceNotifications::RemoveNotificationReceived(m_Subscription);
        m_Subscription = 0;
    }
}

std::shared_ptr<IGameNotification> AndroidNotificationsPlatform::CreateNotification()
{
    auto notification = std::make_shared<AndroidGameNotification>();
    notification->DeliveredChannel = m_DefaultChannelId;
    return notification;
}

void AndroidNotificationsPlatform::ScheduleNotification(
    const std::shared_ptr<IGameNotification>& gameNotification)
{
    if (!gameNotification)
    {
        throw VEX::Kestrel::Core::ArgumentNullException("gameNotification");
    }
    auto* notification = dynamic_cast<AndroidGameNotification*>(gameNotification.get());
    if (notification == nullptr)
    {
        throw VEX::Kestrel::Core::ArgumentException(
            "Notification provided to ScheduleNotification isn't an AndroidGameNotification.",
            "gameNotification");
    }
    // An id of 0 means none was chosen: the id SendNotification returns is kept in the
    // notification, where the caller can find it for CancelNotification.
    if (notification->Id() != 0)
    {
        DeviceNotifications::SendNotificationWithExplicitID(
            notification->Record(), notification->DeliveredChannel, notification->Id());
    }
    else
    {
        notification->SetId(
            DeviceNotifications::SendNotification(notification->Record(), notification->DeliveredChannel));
    }
    // Reached only if sending did not throw, so a failed send leaves the notification unmarked.
    notification->MarkScheduled();
}

void AndroidNotificationsPlatform::CancelNotification(int id)
{
    DeviceNotifications::CancelScheduledNotification(id);
}

void AndroidNotificationsPlatform::DismissNotification(int id)
{
    DeviceNotifications::CancelDisplayedNotification(id);
}

void AndroidNotificationsPlatform::CancelAllScheduledNotifications()
{
    DeviceNotifications::CancelAllScheduledNotifications();
}

void AndroidNotificationsPlatform::DismissAllDisplayedNotifications()
{
    DeviceNotifications::CancelAllDisplayedNotifications();
}

}  // namespace SlotNotification::Android
