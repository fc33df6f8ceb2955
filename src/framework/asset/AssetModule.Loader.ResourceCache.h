// AssetModule::Loader::ResourceCache: the loader's state machine for one bundle path.
#pragma once

#include <any>
#include <memory>
#include <vector>

#include "kestrel/framework/asset/AssetModule.Loader.BaseCache.h"
#include "kestrel/framework/asset/ResourceCacheStatus.h"

namespace VEX::Kestrel::Core::Asset
{

// Waits for a bundle slot, then the engine, and tells the asset caches waiting on it. Its bundle
// is handed to the resource destroyer when the cache goes back to the pool.
class AssetModule::Loader::ResourceCache final : public BaseCache
{
public:
    ResourceCache() = default;

    std::any ResourceObject;
    // Read the file from the read-write folder rather than the installer folder.
    bool ShouldLoadFromReadWritePath = false;
    ResourceCacheStatus Status = ResourceCacheStatus::None;

    float LoadingProgress() const override;
    void Init() override;
    void MarkAsUnretained() override;
    void UnmarkAsUnretained() override;
    void IncreaseRetainCount() override;
    void ReduceRetainCount() override;
    void Update(TimeStruct timeStruct) override;
    // A destroyer error comes out after the reset is complete.
    void Reset() override;

    // A failed bundle fails the observer at once; a Ready one sends it to wait for a slot.
    void AddObserver(AssetCache& observer);
    void RemoveObserver(AssetCache& observer);

protected:
    const char* TypeShortName() const override { return "ResourceCache"; }

private:
    void SucceedAndNotify();
    void FailAndNotify();
    void StopAndResetLoadingTask();

    std::unique_ptr<ResourceLoadingTask> m_LoadingTask;
    std::vector<AssetCache*> m_ResourceObservers;
    std::vector<AssetCache*> m_CopiedResourceObservers;
};

}  // namespace VEX::Kestrel::Core::Asset
