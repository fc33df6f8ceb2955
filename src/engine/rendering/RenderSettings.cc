// RenderSettings: a process-wide value, put back by the engine's reset.
#include "kestrel/engine/rendering/RenderSettings.h"

#include "kestrel/engine/object/GlobalState.h"

namespace Engine
{

namespace
{

bool s_Fog = false;
[[maybe_unused]] const bool s_Joined = GlobalState::Join([] { s_Fog = false; });

}  // namespace

bool RenderSettings::fog()
{
    return s_Fog;
}

void RenderSettings::SetFog(bool value)
{
    s_Fog = value;
}

}  // namespace Engine
