// AssetModule::Loader: the asset loader's place in the module; loading itself is not built yet.
#pragma once

#include <cstdint>
#include <string>

#include "framework/asset/AssetModule.h"

namespace VEX::Kestrel::Core::Asset
{

// Takes the loader's settings when Init makes it, as the full loader will, so the module's
// lifecycle and gates behave as they will then. It holds no caches: nothing is ever loading, and
// the lookups that need the loader fail with InvalidOperationException "Asset loading is not
// supported yet.".
class AssetModule::Loader
{
public:
    // Reads RefPoolModule, the two loader counts, the three pool capacities and the post-process
    // hook ("Not set." for a missing setting).
    explicit Loader(AssetModule& owner);

    void Update(TimeStruct timeStruct);
    bool IsLoadingAnyAsset() const { return false; }
    // Remembered for the next tick.
    void RequestUnloadUnusedResources() { m_ForceUnloadUnusedResources = true; }
    int32_t GetAssetResourceGroupId(const std::string& assetPath);

    bool ForceUnloadUnusedResources() const { return m_ForceUnloadUnusedResources; }

private:
    AssetModule& m_Owner;
    IRefPoolModule* m_RefPoolModule;
    int32_t m_ConcurrentAssetLoaderCount;
    int32_t m_ConcurrentResourceLoaderCount;
    int32_t m_AssetCachePoolCapacity;
    int32_t m_ResourceCachePoolCapacity;
    int32_t m_AssetAccessorPoolCapacity;
    OnPostprocessAssetHandler m_OnPostprocessAsset;
    bool m_ForceUnloadUnusedResources = false;
};

}  // namespace VEX::Kestrel::Core::Asset
