// GameNotificationChannel: the full constructor's narrowed vibration pattern.
#include "online/GameNotificationChannel.h"

#include <algorithm>
#include <limits>

namespace SlotNotification
{

GameNotificationChannel::GameNotificationChannel(const std::string& id, const std::string& name,
                                                 const std::string& description, NotificationStyle style,
                                                 bool showsBadge, bool showLights, bool vibrates,
                                                 bool highPriority, PrivacyMode privacy,
                                                 const std::optional<std::vector<int64_t>>& vibrationPattern)
    : Id(id),
      Name(name),
      Description(description),
      ShowsBadge(showsBadge),
      ShowLights(showLights),
      Vibrates(vibrates),
      HighPriority(highPriority),
      Style(style),
      Privacy(privacy)
{
    if (vibrationPattern)
    {
        VibrationPattern.emplace();
        for (int64_t step : *vibrationPattern)
        {
            VibrationPattern->push_back(static_cast<int32_t>(std::clamp<int64_t>(
                step, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max())));
        }
    }
}

}  // namespace SlotNotification
