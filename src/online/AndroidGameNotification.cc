// AndroidGameNotification: the record behind a game notification.
#include "kestrel/online/AndroidGameNotification.h"

#include <utility>

namespace SlotNotification::Android
{

// Builds a notification from an id, a platform record and a channel, and turns the daily flag into
// the record's repeat interval.
AndroidGameNotification::AndroidGameNotification(int id, Platform::DeviceNotifications::Record record,
                                                 std::string channel)
    : DeliveredChannel(std::move(channel)), m_Id(id), m_Record(std::move(record))
{
}

void AndroidGameNotification::SetIsDaily(bool daily)
{
    if (daily)
    {
        m_Record.repeatInterval = Platform::DeviceNotifications::kTicksPerDay;
    }
    else
    {
        // With no interval set, IsDaily reads false again.
        m_Record.repeatInterval.reset();
    }
}

}  // namespace SlotNotification::Android
