// Gullwing.RollingOrb.Vibration.VibrationController: the light haptic tap of the mini-games,
// played while vibration is on.
#pragma once

#include "kestrel/engine/object/Ref.h"
#include "kestrel/engine/object/ScriptBehaviour.h"

namespace Gullwing::RollingOrb::Vibration
{

// The last one created is `instance`, until it is destroyed. Each one sets up the haptics
// package's iOS haptics when created; they are released when the last one alive is destroyed,
// so an older controller still plays. Registered as
// "Gullwing.RollingOrb.Vibration.VibrationController". Main thread only.
class VibrationController : public ::Engine::ScriptBehaviour
{
public:
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<::Engine::ScriptBehaviour>();
        d.StaticProperty("instance", &VibrationController::instance)
            .Property("vibrate", &VibrationController::vibrate, &VibrationController::SetVibrate)
            .Method("Impact", &VibrationController::Impact);
    }

    // Null when none is alive or the last one created is gone.
    static VibrationController* instance() { return s_Instance.Get(); }

    bool vibrate() const { return m_Vibrate; }
    void SetVibrate(bool value) { m_Vibrate = value; }

    // The package's light-impact haptic when vibrate is on; else nothing.
    void Impact();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    static inline ::Engine::Ref<VibrationController> s_Instance;
    static inline int s_Alive = 0;

    bool m_Vibrate = false;
};

}  // namespace Gullwing::RollingOrb::Vibration
