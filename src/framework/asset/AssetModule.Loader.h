// AssetModule::Loader: turns asset paths into loaded engine objects and keeps them, their
// dependency assets and their bundles alive exactly as long as some accessor holds them.
#pragma once

#include <any>
#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "kestrel/framework/asset/AssetCacheQuery.h"
#include "kestrel/framework/asset/AssetModule.h"
#include "kestrel/framework/asset/IAssetAccessor.h"
#include "kestrel/framework/asset/IAssetLoadingTaskImpl.h"
#include "kestrel/framework/asset/IObjectDestroyer.h"
#include "kestrel/framework/asset/IResourceLoadingTaskImpl.h"
#include "kestrel/framework/asset/ISimpleFactory.h"
#include "kestrel/framework/asset/LoadAssetCallbackSet.h"
#include "kestrel/framework/asset/ResourceCacheQuery.h"
#include "kestrel/framework/core/IRefPool.h"

namespace VEX::Kestrel::Core::Asset
{

// One asset cache per asset path and one resource cache per bundle path, each a small state
// machine with a retain count; one pooled accessor per load; pooled task wrappers that hold the
// limited loading slots while the engine loads. The engine work itself is done by task objects
// from the module's two factories; bundles are unloaded by the module's resource destroyer.
// Main thread only; nothing is locked. Every frame, in order: the accessors unloaded since the
// last tick are released, the running tasks and the waiting caches advance, the asset caches
// nothing retains are released, and, once the release interval has passed or on request, the
// bundles nothing retains are destroyed.
//
// Callers get accessors as shared pointers: a caller that keeps one past its release reads the
// empty path and None, and the object goes back to its pool only once nobody holds it.
// References of the indexes are checked before any cache is made, so a load with a missing
// record or a dependency cycle fails at once and changes nothing.
class AssetModule::Loader
{
public:
    class BaseCache;
    class AssetCache;
    class ResourceCache;
    class AssetAccessor;
    class AssetLoadingTask;
    class ResourceLoadingTask;

    static constexpr int DefaultAssetSlotCount = 16;
    static constexpr int DefaultResourceSlotCount = 8;

    // Reads RefPoolModule, the two slot counts, the three pool capacities and the post-process
    // hook ("Not set." for a missing one), then registers its five pools with the pool module.
    explicit Loader(AssetModule& owner);
    ~Loader();
    Loader(const Loader&) = delete;
    Loader& operator=(const Loader&) = delete;

    // The checks and messages of the module's loads; isScene loads a scene asset's bundle and
    // dependencies only. A cache that is Ready or has failed answers inside this call.
    std::shared_ptr<IAssetAccessor> LoadAsset(const std::string& assetPath,
                                              const LoadAssetCallbackSet& callbackSet, std::any context,
                                              bool isScene);
    // Queues the accessor for release at the next tick. Besides the module's checks, an accessor
    // already queued or not made by this loader fails with InvalidOperationException and changes
    // nothing.
    void UnloadAsset(const std::shared_ptr<IAssetAccessor>& assetAccessor);
    int32_t GetAssetResourceGroupId(const std::string& assetPath);
    bool IsLoadingAnyAsset() const;
    void RequestUnloadUnusedResources() { m_ShouldForceUnloadUnusedResources = true; }
    std::map<std::string, AssetCacheQuery> GetAssetCacheQueries() const;
    std::map<std::string, ResourceCacheQuery> GetResourceCacheQueries() const;

    // The frame tick. An error raised by a caller's callback (or a failure without OnFailure)
    // does not cut the tick short: everything else runs, then the first such error is raised.
    void Update(TimeStruct timeStruct);

    // Read through to the owner.
    const AssetIndexForInstaller& InstallerIndex() const { return m_Owner.InstallerIndex(); }
    const AssetIndexForReadWrite& ReadWriteIndex() const { return m_Owner.ReadWriteIndex(); }
    const ResourceGroupUpdateSummaryMap& ResourceGroupUpdateSummaries() const
    {
        return m_Owner.ResourceGroupUpdateSummaries;
    }
    std::shared_ptr<ISimpleFactory<IAssetLoadingTaskImpl>> AssetLoadingTaskImplFactory() const
    {
        return m_Owner.AssetLoadingTaskImplFactory();
    }
    std::shared_ptr<ISimpleFactory<IResourceLoadingTaskImpl>> ResourceLoadingTaskImplFactory() const
    {
        return m_Owner.ResourceLoadingTaskImplFactory();
    }
    std::shared_ptr<IObjectDestroyer<std::any>> ResourceDestroyer() const
    {
        return m_Owner.ResourceDestroyer();
    }
    const std::string& ReadWritePath() const { return m_Owner.ReadWritePath(); }
    const std::string& InstallerPath() const { return m_Owner.InstallerPath(); }
    int AssetSlotCount() const { return m_AssetSlotCount; }
    int ResourceSlotCount() const { return m_ResourceSlotCount; }
    // Slots in use now.
    int RunningAssetLoadingTaskCount() const { return static_cast<int>(m_RunningAssetLoadingTasks.size()); }
    int RunningResourceLoadingTaskCount() const
    {
        return static_cast<int>(m_RunningResourceLoadingTasks.size());
    }
    bool ForceUnloadUnusedResources() const { return m_ShouldForceUnloadUnusedResources; }

private:
    // Runs steps one after another, keeping the first error they raise for the end.
    class ErrorCollector
    {
    public:
        template <class F>
        void Run(F&& step)
        {
            try
            {
                step();
            }
            catch (...)
            {
                if (!m_First)
                {
                    m_First = std::current_exception();
                }
            }
        }
        void RethrowFirst()
        {
            if (m_First)
            {
                std::rethrow_exception(std::exchange(m_First, nullptr));
            }
        }

    private:
        std::exception_ptr m_First;
    };

    // The pool returns a released accessor to once its last holder lets go of it.
    struct AccessorReturner
    {
        std::weak_ptr<IRefPool<AssetAccessor>> pool;
        void operator()(AssetAccessor* accessor) const noexcept;
    };

    // A pooled cache filled in and entered in its path map, not yet initialised.
    AssetCache& NewAssetCache(const std::string& assetPath, std::shared_ptr<const AssetInfo> assetInfo,
                              bool isScene);
    // NewAssetCache, then its Init.
    AssetCache& AcquireAssetCache(const std::string& assetPath, std::shared_ptr<const AssetInfo> assetInfo,
                                  bool isScene);
    // The read-write index's record of the asset; "Asset info for path '{0}' not found." without.
    std::shared_ptr<const AssetInfo> AssetInfoOf(const std::string& assetPath) const;
    ResourceCache& AcquireResourceCache(const std::string& resourcePath, bool fromReadWritePath);
    ResourceCache& EnsureResourceCache(const std::string& resourcePath);
    AssetCache* FindAssetCache(const std::string& assetPath) const;
    ResourceCache* FindResourceCache(const std::string& resourcePath) const;

    // The checks that make a new cache's Init safe: every asset reachable through new caches has
    // an asset info, every bundle a resource info, every walked bundle a basic info, and the
    // asset graph has no cycle (caches in one would wait for each other for ever; the bundle walk
    // copes with bundle cycles). Throws the error the Init would have hit, before anything changes.
    void CheckReferences(const std::string& assetPath, const AssetInfo& assetInfo);
    void CheckResourceExists(const std::string& resourcePath) const;
    void CheckResourceWalk(const std::string& resourcePath);
    const ResourceBasicInfo& BasicInfoOf(const std::string& resourcePath) const;
    static const PathSet& DependencyResourcePathsOf(const ResourceBasicInfo& basicInfo);
    int32_t GroupIdOf(const std::string& resourcePath) const;
    void CheckGroupUpToDate(const std::string& assetPath, const std::string& resourcePath) const;

    bool HasFreeAssetSlot() const { return RunningAssetLoadingTaskCount() < m_AssetSlotCount; }
    bool HasFreeResourceSlot() const { return RunningResourceLoadingTaskCount() < m_ResourceSlotCount; }
    std::unique_ptr<AssetLoadingTask> RunAssetLoadingTask(const std::string& assetPath,
                                                          const std::any& resourceObject);
    void StopAndResetAssetLoadingTask(std::unique_ptr<AssetLoadingTask> task);
    std::unique_ptr<ResourceLoadingTask> RunResourceLoadingTask(const std::string& resourcePath,
                                                                const std::string& resourceParentDir);
    void StopAndResetResourceLoadingTask(std::unique_ptr<ResourceLoadingTask> task);

    void StartTicking(BaseCache& cache);
    void StopTicking(BaseCache& cache);
    void MarkUnretained(AssetCache& cache);
    void UnmarkUnretained(AssetCache& cache);
    void MarkUnretained(ResourceCache& cache);
    void UnmarkUnretained(ResourceCache& cache);
    void EnterNotReady(BaseCache& cache, bool isAsset);
    void LeaveNotReady(BaseCache& cache, bool isAsset);

    void ReleaseAssetAccessors();
    void UpdateRunningAssetLoadingTasks(TimeStruct timeStruct, ErrorCollector& errors);
    void UpdateRunningResourceLoadingTasks(TimeStruct timeStruct, ErrorCollector& errors);
    void UpdateTickDelegates(TimeStruct timeStruct, ErrorCollector& errors);
    void ReleaseUnretainedAssetCaches();
    void ReleaseUnusedResourceCaches(ErrorCollector& errors);

    AssetModule& m_Owner;
    std::unordered_map<std::string, std::unique_ptr<AssetCache>> m_AssetCaches;
    std::unordered_map<std::string, std::unique_ptr<ResourceCache>> m_ResourceCaches;
    // How many caches are neither Ready nor Failure (each cache knows whether it counts).
    int m_AssetPathsNotReadyOrFailureCount = 0;
    int m_ResourcePathsNotReadyOrFailureCount = 0;
    // Caches to release; each knows its place here, so removal is O(1).
    std::vector<AssetCache*> m_UnretainedAssetCaches;
    std::vector<AssetCache*> m_TempAssetCaches;
    std::vector<ResourceCache*> m_UnretainedResourceCaches;
    // Caches waiting for a slot or loading, in the order they started ticking.
    std::vector<BaseCache*> m_TickDelegates;
    std::vector<BaseCache*> m_TempTickDelegates;
    // Slots in use, in slot order; owned by their caches.
    std::vector<AssetLoadingTask*> m_RunningAssetLoadingTasks;
    std::vector<ResourceLoadingTask*> m_RunningResourceLoadingTasks;
    int m_AssetSlotCount;
    int m_ResourceSlotCount;
    std::vector<AssetAccessor*> m_AssetAccessorsToRelease;
    // Every accessor in use; each knows its place here.
    std::vector<std::shared_ptr<AssetAccessor>> m_AssetAccessorsInUse;
    std::shared_ptr<IRefPool<AssetCache>> m_AssetCachePool;
    std::shared_ptr<IRefPool<ResourceCache>> m_ResourceCachePool;
    std::shared_ptr<IRefPool<AssetAccessor>> m_AssetAccessorPool;
    std::shared_ptr<IRefPool<AssetLoadingTask>> m_AssetLoadingTaskPool;
    std::shared_ptr<IRefPool<ResourceLoadingTask>> m_ResourceLoadingTaskPool;
    float m_LastReleaseResourcesTime = 0;
    bool m_ShouldForceUnloadUnusedResources = false;
    std::unordered_map<std::string, int32_t> m_AssetPathToResourceGroupIdMap;
    OnPostprocessAssetHandler OnPostprocessAsset;
    // The visited set of a cache's bundle walk; valid within one walk.
    std::unordered_set<std::string> m_DFSVisitedFlag;
};

}  // namespace VEX::Kestrel::Core::Asset
