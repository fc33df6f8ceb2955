// LightmapSettings: the scene's list of light maps.
#pragma once

#include <memory>
#include <vector>

#include "kestrel/engine/rendering/LightmapData.h"

namespace Engine
{

// Stands for the engine's light-map settings: entries shared with whoever read the list, as the
// engine's are objects; a null entry is an empty slot. Empty at start. Main thread only.
class LightmapSettings
{
public:
    LightmapSettings() = delete;

    static const std::vector<std::shared_ptr<LightmapData>>& lightmaps();
    static void SetLightmaps(std::vector<std::shared_ptr<LightmapData>> lightmaps);
};

}  // namespace Engine
