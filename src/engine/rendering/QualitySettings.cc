// QualitySettings: process-wide values, put back by the engine's reset.
#include "kestrel/engine/rendering/QualitySettings.h"

#include "kestrel/engine/object/GlobalState.h"

namespace Engine
{

namespace
{

// Holds the switches in one struct whose initial values double as the reset values, so a reset is
// just the assignment of a fresh State.
struct State
{
    int antiAliasing = 0;
    ShadowQuality shadows = ShadowQuality::All;
};

// A function-local static is built on first use, so other static initialisers can call it in any
// order.
State& TheState()
{
    static State state;
    return state;
}

[[maybe_unused]] const bool s_Joined = GlobalState::Join([] { TheState() = State(); });

}  // namespace

int QualitySettings::antiAliasing()
{
    return TheState().antiAliasing;
}

void QualitySettings::SetAntiAliasing(int samples)
{
    // Tests run from the highest down: 5 gives 4, while 1 or a negative count gives 0.
    TheState().antiAliasing = samples >= 8 ? 8 : samples >= 4 ? 4 : samples >= 2 ? 2 : 0;
}

ShadowQuality QualitySettings::shadows()
{
    return TheState().shadows;
}

void QualitySettings::SetShadows(ShadowQuality quality)
{
    TheState().shadows = quality;
}

}  // namespace Engine
