// ScreenSafeAreaAdaptionDeviceModelMatchRule: the four ordinal comparisons.
#include "kestrel/ui/ScreenSafeAreaAdaptionDeviceModelMatchRule.h"

namespace KTOV_Lumen::Slot
{

// Tests a device model against the rule's keyword in the way the rule selects. With the keyword
// "AB", the model "ABC1" passes Contains and StartsWith but fails Equal and EndsWith.
bool ScreenSafeAreaAdaptionDeviceModelMatchRule::MatchDeviceModel(const std::string& deviceModel) const
{
    switch (ModelMatchMethod)
    {
        case ScreenSafeAreaAdaptionDeviceModelMatchMethod::Equal:
            return deviceModel == DeviceKeyword;
        case ScreenSafeAreaAdaptionDeviceModelMatchMethod::Contains:
            // An empty keyword is found in every string, so this case and the two below then match
            // any model.
            return deviceModel.find(DeviceKeyword) != std::string::npos;
        case ScreenSafeAreaAdaptionDeviceModelMatchMethod::StartsWith:
            return deviceModel.starts_with(DeviceKeyword);
        case ScreenSafeAreaAdaptionDeviceModelMatchMethod::EndsWith:
            return deviceModel.ends_with(DeviceKeyword);
    }
    return false;
}

}  // namespace KTOV_Lumen::Slot
