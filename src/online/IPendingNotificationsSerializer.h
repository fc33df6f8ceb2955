// IPendingNotificationsSerializer: where the notifications manager keeps its pending list while
// the game is away.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "kestrel/online/IGameNotificationsPlatform.h"
#include "kestrel/online/PendingNotification.h"

namespace SlotNotification
{

class IPendingNotificationsSerializer
{
public:
    using Notifications = std::vector<std::shared_ptr<IGameNotification>>;

    virtual ~IPendingNotificationsSerializer() = default;

    virtual void Serialize(const std::vector<std::shared_ptr<PendingNotification>>& notifications) = 0;
    // Each saved record as a new notification of the platform; nothing when none is saved.
    virtual std::optional<Notifications> Deserialize(IGameNotificationsPlatform& platform) = 0;
};

}  // namespace SlotNotification
