// ScreenSafeAreaAdaptionDeviceModelMatchRule: picks a border set for devices whose model matches.
#pragma once

#include <string>

namespace KTOV_Lumen::Slot
{

enum class ScreenSafeAreaAdaptionDeviceModelMatchMethod : int
{
    Equal = 0,
    Contains = 1,
    StartsWith = 2,
    EndsWith = 3,
};

// A keyword compared with the device model (ordinal, case-sensitive) and the border set to use.
struct ScreenSafeAreaAdaptionDeviceModelMatchRule
{
    std::string DeviceKeyword;
    std::string ConfigName;
    ScreenSafeAreaAdaptionDeviceModelMatchMethod ModelMatchMethod =
        ScreenSafeAreaAdaptionDeviceModelMatchMethod::Equal;

    // Any method value outside the enumeration matches nothing.
    bool MatchDeviceModel(const std::string& deviceModel) const;
};

}  // namespace KTOV_Lumen::Slot
