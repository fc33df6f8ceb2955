// GameNotificationChannel: a notification channel as Lua describes it to the notifications
// manager, with its style and lock-screen privacy.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kestrel/script/LuaTable.h"

namespace SlotNotification
{

enum class NotificationStyle : int
{
    None = 0,
    NoSound = 2,
    Default = 3,
    Popup = 4,
};

enum class PrivacyMode : int
{
    Secret = -1,
    Private = 0,
    Public = 1,
};

struct GameNotificationChannel
{
    // Script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        using C = GameNotificationChannel;
        d.template Constructor<const std::string&, const std::string&, const std::string&>()
            .template Constructor<const std::string&, const std::string&, const std::string&,
                                  NotificationStyle, bool, bool, bool, bool, PrivacyMode,
                                  const Script::LuaTable&>()
            .Field("Id", &C::Id)
            .Field("Name", &C::Name)
            .Field("Description", &C::Description)
            .Field("ShowsBadge", &C::ShowsBadge)
            .Field("ShowLights", &C::ShowLights)
            .Field("Vibrates", &C::Vibrates)
            .Field("HighPriority", &C::HighPriority)
            .Field("Style", &C::Style)
            .Field("Privacy", &C::Privacy);
    }

    GameNotificationChannel() = default;
    GameNotificationChannel(const std::string& id, const std::string& name, const std::string& description)
        : Id(id), Name(name), Description(description)
    {
    }
    // The pattern is narrowed to 32-bit values (saturating); no pattern stays none.
    GameNotificationChannel(const std::string& id, const std::string& name, const std::string& description,
                            NotificationStyle style, bool showsBadge, bool showLights, bool vibrates,
                            bool highPriority, PrivacyMode privacy,
                            const std::optional<std::vector<int64_t>>& vibrationPattern);
    // The same from Lua: the pattern is an array of integers, or nil for none.
    GameNotificationChannel(const std::string& id, const std::string& name, const std::string& description,
                            NotificationStyle style, bool showsBadge, bool showLights, bool vibrates,
                            bool highPriority, PrivacyMode privacy, const Script::LuaTable& vibrationPattern);

    std::string Id;
    std::string Name;
    std::string Description;
    bool ShowsBadge = true;
    bool ShowLights = false;
    bool Vibrates = true;
    bool HighPriority = false;
    NotificationStyle Style = NotificationStyle::Popup;
    PrivacyMode Privacy = PrivacyMode::Public;
    std::optional<std::vector<int32_t>> VibrationPattern;
};

}  // namespace SlotNotification
