// LightmapSettings: a process-wide list, put back by the engine's reset.
#include "kestrel/engine/rendering/LightmapSettings.h"

#include "kestrel/engine/object/GlobalState.h"

namespace Engine
{

namespace
{

std::vector<std::shared_ptr<LightmapData>>& List()
{
    static std::vector<std::shared_ptr<LightmapData>> list;
    return list;
}

[[maybe_unused]] const bool s_Joined = GlobalState::Join([] { List().clear(); });

}  // namespace

const std::vector<std::shared_ptr<LightmapData>>& LightmapSettings::lightmaps()
{
    return List();
}

void LightmapSettings::SetLightmaps(std::vector<std::shared_ptr<LightmapData>> lightmaps)
{
    List() = std::move(lightmaps);
}

}  // namespace Engine
