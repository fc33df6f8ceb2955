// GameNotificationChannel: the full constructor's narrowed vibration pattern.
#include "kestrel/online/GameNotificationChannel.h"

#include <algorithm>
#include <limits>

namespace SlotNotification
{

// Builds a fully specified channel from C++ or from Lua. The Lua constructor turns its table into
// an optional vector through Pattern and delegates to this one, the single place where steps are
// narrowed. No pattern and an empty pattern stay distinct throughout.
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
        // Created before the loop, so an empty input gives an empty pattern and not none.
        VibrationPattern.emplace();
        for (int64_t step : *vibrationPattern)
        {
            // Clamping comes before the cast, which would otherwise wrap: 3,000,000,000 is stored
            // as 2,147,483,647, not as -1,294,967,296.
            VibrationPattern->push_back(static_cast<int32_t>(std::clamp<int64_t>(
                step, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max())));
        }
    }
}

namespace
{

std::optional<std::vector<int64_t>> Pattern(const Script::LuaTable& table)
{
    // Tested before the length is taken: nil means no pattern, while an empty table goes on to
    // give an empty vector.
    if (table.IsNil())
    {
        return std::nullopt;
    }
    std::vector<int64_t> steps;
    const int64_t count = table.Length();
    // Lua arrays start at 1, so the index runs up to and including count.
    for (int64_t i = 1; i <= count; ++i)
    {
        steps.push_back(table.Get<int64_t>(i));
    }
    return steps;
}

}  // namespace

GameNotificationChannel::GameNotificationChannel(const std::string& id, const std::string& name,
                                                 const std::string& description, NotificationStyle style,
                                                 bool showsBadge, bool showLights, bool vibrates,
                                                 bool highPriority, PrivacyMode privacy,
                                                 const Script::LuaTable& vibrationPattern)
    : GameNotificationChannel(id, name, description, style, showsBadge, showLights, vibrates, highPriority,
                              privacy, Pattern(vibrationPattern))
{
}

}  // namespace SlotNotification
