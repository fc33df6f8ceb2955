// VibrationController: the instance, the haptics' set-up and release, and the tap.
#include "kestrel/ui/VibrationController.h"

#include "kestrel/platform/Haptics.h"

namespace Gullwing::RollingOrb::Vibration
{

void VibrationController::Awake()
{
    s_Instance = this;
    ++s_Alive;
    Platform::Haptics::iOSInitializeHaptics();
}

void VibrationController::OnDestroy()
{
    if (s_Instance.Get() == this)
    {
        s_Instance = nullptr;
    }
    if (--s_Alive == 0)
    {
        Platform::Haptics::iOSReleaseHaptics();
    }
}

void VibrationController::Impact()
{
    if (m_Vibrate)
    {
        Platform::Haptics::Haptic(Platform::HapticTypes::LightImpact);
    }
}

}  // namespace Gullwing::RollingOrb::Vibration
