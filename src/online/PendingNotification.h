// PendingNotification: a notification the manager has handed out and still keeps.
#pragma once

#include <memory>

#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/online/IGameNotification.h"

namespace SlotNotification
{

class PendingNotification
{
public:
    // Script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.Field("Reschedule", &PendingNotification::Reschedule)
            .Property("Notification", &PendingNotification::Notification);
    }

    // ArgumentNullException naming "notification" for none.
    explicit PendingNotification(std::shared_ptr<IGameNotification> notification)
        : m_Notification(std::move(notification))
    {
        if (!m_Notification)
        {
            throw VEX::Kestrel::Core::ArgumentNullException("notification");
        }
    }

    std::shared_ptr<IGameNotification> Notification() const { return m_Notification; }

    bool Reschedule = false;

private:
    std::shared_ptr<IGameNotification> m_Notification;
};

}  // namespace SlotNotification
