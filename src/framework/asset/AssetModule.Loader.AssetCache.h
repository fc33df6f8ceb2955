// AssetModule::Loader::AssetCache: the loader's state machine for one asset path.
#pragma once

#include <any>
#include <memory>
#include <string>
#include <vector>

#include "kestrel/framework/asset/AssetCacheStatus.h"
#include "kestrel/framework/asset/AssetInfo.h"
#include "kestrel/framework/asset/AssetModule.Loader.BaseCache.h"

namespace VEX::Kestrel::Core::Asset
{

// Waits for its dependency assets, then its own bundle, then an asset slot, then the engine, and
// tells the caches and accessors waiting on it. Retains its bundle and its dependency assets and,
// when it has dependency assets, every bundle its bundle depends on (each once).
class AssetModule::Loader::AssetCache final : public BaseCache
{
public:
    AssetCache() = default;

    // The index record the cache was made from; DependencyAssetPaths refers to its set.
    std::shared_ptr<const AssetInfo> Info;
    std::any AssetObject;
    AssetCacheStatus Status = AssetCacheStatus::None;
    std::string ResourcePath;
    bool IsScene = false;

    // The index's own set of the asset's dependency paths (empty set when there is no record).
    const PathSet& DependencyAssetPaths() const;

    float LoadingProgress() const override;
    void Init() override;
    void MarkAsUnretained() override;
    void UnmarkAsUnretained() override;
    void IncreaseRetainCount() override;
    void ReduceRetainCount() override;
    void Update(TimeStruct timeStruct) override;
    void Reset() override;

    // A failed or Ready cache answers the observer at once; otherwise it is told later.
    void AddObserver(AssetCache& observer);
    void RemoveObserver(AssetCache& observer);
    // A failed or Ready cache answers the accessor at once; otherwise it waits here.
    void AddAccessor(const std::shared_ptr<AssetAccessor>& accessor);
    void RemoveAccessor(const AssetAccessor& accessor);

    void OnLoadDependencyAssetSuccess();
    void OnLoadDependencyAssetFailure(const std::string& assetPath, const std::string& errorMessage);
    void OnLoadResourceSuccess();
    void OnLoadResourceFailure(const std::string& resourcePath, const std::string& errorMessage);

    // The hook with the empty string and the object, then OnSuccess; the callbacks and context
    // are cleared afterwards, whatever either raised.
    static void CallLoadAssetSuccess(const std::shared_ptr<AssetAccessor>& accessor);
    // OnFailure, or without one an InvalidOperationException carrying the message; the callbacks
    // and context are cleared either way.
    static void CallLoadAssetFailureOrThrow(const std::shared_ptr<AssetAccessor>& accessor,
                                            const std::string& errorMessage);
    static void CallLoadAssetProgress(const std::shared_ptr<AssetAccessor>& accessor, float progress);

protected:
    const char* TypeShortName() const override { return "AssetCache"; }

private:
    // Init's first steps for one cache: retains its bundle; false when it has no dependencies
    // (it then waits for the bundle and is fully initialised).
    bool BeginInit();
    void SucceedAndNotify();
    void FailAndNotify();
    // FailAndNotify's steps for one cache: before and after its dependants are told.
    void BeginFailure();
    void FinishFailure(ErrorCollector& errors);
    void ProgressAndNotify();
    void StopAndResetLoadingTask();
    // Retains every bundle reachable from the own bundle, each once, the own bundle excluded.
    void DFSAddResourceRetainCounts(ResourceCache& root);

    std::unique_ptr<AssetLoadingTask> m_LoadingTask;
    std::vector<AssetCache*> m_AssetObservers;
    std::vector<AssetCache*> m_CopiedAssetObservers;
    std::vector<std::shared_ptr<AssetAccessor>> m_AssetAccessors;
    std::vector<std::shared_ptr<AssetAccessor>> m_CopiedAssetAccessors;
    // The bundles retained through the walk; each appears once.
    std::vector<std::string> m_DependencyResourcePaths;
    size_t m_DependencyAssetReadyCount = 0;
    float m_LastLoadingProgress = 0;
};

}  // namespace VEX::Kestrel::Core::Asset
