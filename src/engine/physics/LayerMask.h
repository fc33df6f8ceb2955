// LayerMask: a set of the 32 game-object layers as bits, and the layers' names.
#pragma once

#include <string>
#include <vector>

namespace Engine
{

// Stands for the engine's layer mask and the project's layer settings. Layers 0 to 7 are the
// engine's ("Default", "TransparentFX", "Ignore Raycast", "Water", "UI" at 0, 1, 2, 4, 5); layers
// 8 to 31 take the names the project gives them (SetLayerName, for the host and tests). Main
// thread only.
struct LayerMask
{
    template <class D>
    static void Describe(D& d)
    {
        d.Field("value", &LayerMask::value)
            .Static("GetMask", &LayerMask::GetMask)
            .Static("NameToLayer", &LayerMask::NameToLayer)
            .Static("LayerToName", &LayerMask::LayerToName);
    }

    int value = 0;

    static constexpr int kIgnoreRaycastLayer = 2;
    // Every layer but "Ignore Raycast": what ray casts test when no mask is given.
    static constexpr int kDefaultRaycastLayers = ~(1 << kIgnoreRaycastLayer);
    static constexpr int kAllLayers = ~0;

    // The bits of the named layers; names that no layer has add nothing.
    static int GetMask(const std::vector<std::string>& layerNames);
    // -1 for a name no layer has.
    static int NameToLayer(const std::string& layerName);
    // Empty for an unnamed layer or a number outside 0..31.
    static std::string LayerToName(int layer);
    // Names a project layer (8 to 31; empty clears it); throws EngineException for another
    // layer or a name another layer has.
    static void SetLayerName(int layer, std::string layerName);
};

}  // namespace Engine
