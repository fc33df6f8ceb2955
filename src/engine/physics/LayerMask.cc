// LayerMask: one table of names, the engine's fixed and the project's own.
#include "kestrel/engine/physics/LayerMask.h"

#include <algorithm>
#include <array>

#include "kestrel/engine/object/EngineException.h"
#include "kestrel/engine/object/GlobalState.h"

namespace Engine
{

namespace
{

constexpr size_t kFirstProjectLayer = 8;

// The table is built on the first call and returned by reference, so a name that SetLayerName
// writes is seen by every later lookup.
std::array<std::string, 32>& Names()
{
    static std::array<std::string, 32> s_Names = {"Default", "TransparentFX", "Ignore Raycast",
                                                  "",        "Water",         "UI"};
    return s_Names;
}

}  // namespace

int LayerMask::GetMask(const std::vector<std::string>& layerNames)
{
    int mask = 0;
    for (const std::string& name : layerNames)
    {
        const int layer = NameToLayer(name);
        if (layer >= 0)
        {
            // Repeated names set the same bit once. "Water" and "UI" give 1 << 4 | 1 << 5 = 48; a
            // name at layer 31 sets the sign bit, so a valid mask can be negative.
            mask |= 1 << layer;
        }
    }
    return mask;
}

int LayerMask::NameToLayer(const std::string& layerName)
{
    // Unnamed layers hold an empty string, so without this check an empty name would match layer
    // 3.
    if (layerName.empty())
    {
        return -1;
    }
    const auto& names = Names();
    for (int layer = 0; layer < 32; ++layer)
    {
        if (names[static_cast<size_t>(layer)] == layerName)
        {
            return layer;
        }
    }
    return -1;
}

std::string LayerMask::LayerToName(int layer)
{
    return layer < 0 || layer > 31 ? std::string() : Names()[static_cast<size_t>(layer)];
}

void LayerMask::SetLayerName(int layer, std::string layerName)
{
    if (layer < static_cast<int>(kFirstProjectLayer) || layer > 31)
    {
        throw EngineException("Only layers 8 to 31 can be named, not " + std::to_string(layer) + ".");
    }
    // An empty name finds no layer here, so many layers can be cleared. Giving a layer the name it
    // already has also passes; the engine's own names are refused.
    const int existing = NameToLayer(layerName);
    if (existing >= 0 && existing != layer)
    {
        throw EngineException("The layer name '" + layerName + "' is taken by layer " +
                              std::to_string(existing) + ".");
    }
    Names()[static_cast<size_t>(layer)] = std::move(layerName);
}

}  // namespace Engine
