// AssetModule::Loader: the load and unload calls, the reference checks, the cache lookups, the
// slots and the frame tick.
#include "kestrel/framework/asset/AssetModule.Loader.h"

#include <algorithm>

#include "kestrel/framework/asset/AssetModule.Loader.AssetAccessor.h"
#include "kestrel/framework/asset/AssetModule.Loader.AssetCache.h"
#include "kestrel/framework/asset/AssetModule.Loader.AssetLoadingTask.h"
#include "kestrel/framework/asset/AssetModule.Loader.ResourceCache.h"
#include "kestrel/framework/asset/AssetModule.Loader.ResourceLoadingTask.h"
#include "kestrel/framework/asset/Constant.h"
#include "kestrel/framework/asset/IResourceUpdater.h"
#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/IRefPoolModule.h"
#include "kestrel/framework/core/Utility.Text.h"

namespace VEX::Kestrel::Core::Asset
{

namespace
{

// Turns asset paths into shared caches and hands each caller an accessor onto one. LoadAsset
// checks the index records and the dependency graph before it makes a cache, so a bad record or a
// cycle throws before any state changes. UnloadAsset only queues the accessor. Update does the
// rest each tick, in a fixed order: it gives back queued accessors, advances the running engine
// tasks, lets the caches react, then frees caches that nothing retains. Caches, accessors and task
// wrappers come from pools, and the maps, in-use list and tick list here must agree with the
// indexes and flags stored in those objects.
std::string CycleText(const std::vector<const std::string*>& chain, const std::string& back)
{
    std::string text;
    bool started = false;
    for (const std::string* path : chain)
    {
        // Skips the path that leads into the cycle. With chain A, B, C and back B, A is dropped
        // and the text reads 'B' -> 'C' -> 'B'.
        started = started || *path == back;
        if (started)
        {
            text += "'" + *path + "' -> ";
        }
    }
    return text + "'" + back + "'";
}

}  // namespace

// --- creation and teardown

AssetModule::Loader::Loader(AssetModule& owner)
    : m_Owner(owner), m_AssetSlotCount(DefaultAssetSlotCount), m_ResourceSlotCount(DefaultResourceSlotCount)
{
    IRefPoolModule* refPoolModule = owner.RefPoolModule();
    const int32_t assetSlots = owner.ConcurrentAssetLoaderCount();
    const int32_t resourceSlots = owner.ConcurrentResourceLoaderCount();
    const int32_t assetCacheCapacity = owner.AssetCachePoolCapacity();
    const int32_t resourceCacheCapacity = owner.ResourceCachePoolCapacity();
    const int32_t accessorCapacity = owner.AssetAccessorPoolCapacity();
    OnPostprocessAsset = owner.OnPostprocessAsset;
    // Zero or a negative setting falls back to the default, so the slot count and the task pool
    // capacity derived from it follow a usable value.
    m_AssetSlotCount = assetSlots > 0 ? assetSlots : DefaultAssetSlotCount;
    m_ResourceSlotCount = resourceSlots > 0 ? resourceSlots : DefaultResourceSlotCount;
    // The counts bound the pools and slots; nothing is made or reserved ahead.
    m_AssetCachePool = refPoolModule->Add<AssetCache>(assetCacheCapacity);
    m_ResourceCachePool = refPoolModule->Add<ResourceCache>(resourceCacheCapacity);
    m_AssetAccessorPool = refPoolModule->Add<AssetAccessor>(accessorCapacity);
    m_AssetLoadingTaskPool = refPoolModule->Add<AssetLoadingTask>(m_AssetSlotCount);
    m_ResourceLoadingTaskPool = refPoolModule->Add<ResourceLoadingTask>(m_ResourceSlotCount);
}

AssetModule::Loader::~Loader()
{
    // Callers may keep accessors past the loader: they then read as not in use.
    for (const std::shared_ptr<AssetAccessor>& accessor : m_AssetAccessorsInUse)
    {
        accessor->Detach();
        accessor->m_InUseIndex = AssetAccessor::kNotListed;
    }
}

void AssetModule::Loader::AccessorReturner::operator()(AssetAccessor* accessor) const noexcept
{
    // This deleter runs when the last holder lets go, which may be after the loader and its pool
    // are gone. Taking ownership first means the accessor is freed when the pool can no longer be
    // locked. Nothing may escape, because the operator is noexcept.
    std::unique_ptr<AssetAccessor> owned(accessor);
    if (auto target = pool.lock())
    {
        try
        {
            target->Release(std::move(owned));
        }
        catch (...)
        {
            // The pool refused it; the accessor is freed instead.
        }
    }
}

// --- the load API

std::shared_ptr<IAssetAccessor> AssetModule::Loader::LoadAsset(const std::string& assetPath,
                                                               const LoadAssetCallbackSet& callbackSet,
                                                               std::any context, bool isScene)
{
    if (assetPath.empty())
    {
        throw ArgumentException("Shouldn't be null or empty.", "assetPath");
    }
    const AssetInfoMap& assetInfos = ReadWriteIndex().AssetInfos();
    auto info = assetInfos.find(assetPath);
    if (info == assetInfos.end())
    {
        throw ArgumentException(Utility::Text::Format("Asset info for path '{0}' not found.", assetPath));
    }
    // Done before the cache lookup, so even an asset that is already loaded is refused while its
    // group is not up to date.
    CheckGroupUpToDate(assetPath, info->second->ResourcePath());

    AssetCache* cache = FindAssetCache(assetPath);
    if (!cache)
    {
        // Runs before the cache is made, because AcquireAssetCache puts it in the map before Init;
        // a missing record found later would leave a listed cache that could not finish. An
        // existing cache skips this and also keeps the isScene value it was made with.
        CheckReferences(assetPath, *info->second);
        cache = &AcquireAssetCache(assetPath, info->second, isScene);
    }

    std::unique_ptr<AssetAccessor> pooled = m_AssetAccessorPool->Acquire();
    if (pooled->SerialId() > 0)
    {
        // Someone still holds it as in use: never free it under them.
        (void)pooled.release();
        throw InvalidOperationException("Oops, I'm not reset.");
    }
    std::shared_ptr<AssetAccessor> accessor(pooled.release(), AccessorReturner{m_AssetAccessorPool});
    accessor->Init(cache, callbackSet, std::move(context), OnPostprocessAsset);
    accessor->m_Loader = this;
    // The size before the push is the position the accessor is about to take: with three in use it
    // gets index 3. ReleaseAssetAccessors relies on this index to find the entry without a search.
    accessor->m_InUseIndex = m_AssetAccessorsInUse.size();
    // This reference also keeps the accessor alive while m_AssetAccessorsToRelease holds only its
    // raw pointer.
    m_AssetAccessorsInUse.push_back(accessor);
    try
    {
        // Has to follow the bookkeeping above. A Ready or failed cache answers inside this call,
        // and a callback that unloads the accessor straight away needs m_Loader and m_InUseIndex
        // set to pass the checks in UnloadAsset.
        cache->AddAccessor(accessor);
    }
    catch (...)
    {
        // The caller never receives this accessor, so it could never unload it; release it at
        // the next tick instead of keeping the cache retained for ever. The callback may have
        // unloaded it already: it is released once either way.
        if (!accessor->m_QueuedForRelease)
        {
            accessor->m_QueuedForRelease = true;
            m_AssetAccessorsToRelease.push_back(accessor.get());
        }
        throw;
    }
    return accessor;
}

// Marks the accessor as unloaded and queues it; the cache is given back at the start of the next
// Update. The accessor must come from this loader and still be in use, its path must still be in
// the index and its group up to date, otherwise this throws and changes nothing.
void AssetModule::Loader::UnloadAsset(const std::shared_ptr<IAssetAccessor>& assetAccessor)
{
    if (!assetAccessor)
    {
        throw ArgumentNullException("assetAccessor");
    }
    const std::string& assetPath = assetAccessor->AssetPath();
    const AssetInfoMap& assetInfos = ReadWriteIndex().AssetInfos();
    auto info = assetInfos.find(assetPath);
    if (info == assetInfos.end())
    {
        throw InvalidOperationException(
            Utility::Text::Format("Asset info for path '{0}' not found.", assetPath));
    }
    CheckGroupUpToDate(assetPath, info->second->ResourcePath());
    auto* accessor = dynamic_cast<AssetAccessor*>(assetAccessor.get());
    // The cast gives null for another implementation of the interface, which is rejected together
    // with accessors of other loaders and those already released.
    if (!accessor || accessor->m_Loader != this || accessor->m_InUseIndex == AssetAccessor::kNotListed)
    {
        throw InvalidOperationException(Utility::Text::Format(
            "The asset accessor of '{0}' was not handed out by this loader.", assetPath));
    }
    if (accessor->m_Unloaded)
    {
        // A second unload would give the cache back twice and pool the accessor twice.
        throw InvalidOperationException(
            Utility::Text::Format("The asset accessor of '{0}' has been unloaded already.", assetPath));
    }
    accessor->m_Unloaded = true;
    // LoadAsset's error path may have queued it already. A second entry would make
    // ReleaseAssetAccessors use kNotListed as an index into the in-use list.
    if (!accessor->m_QueuedForRelease)
    {
        accessor->m_QueuedForRelease = true;
        m_AssetAccessorsToRelease.push_back(accessor);
    }
}

int32_t AssetModule::Loader::GetAssetResourceGroupId(const std::string& assetPath)
{
    if (assetPath.empty())
    {
        throw ArgumentException("Shouldn't be null or empty.", "assetPath");
    }
    const AssetInfoMap& assetInfos = ReadWriteIndex().AssetInfos();
    auto info = assetInfos.find(assetPath);
    // The index is consulted before the memo, so a path without a record yields the invalid id
    // even if a group was remembered for it.
    if (info == assetInfos.end())
    {
        return Constant::InvalidResourceGroupId;
    }
    auto memo = m_AssetPathToResourceGroupIdMap.find(assetPath);
    if (memo != m_AssetPathToResourceGroupIdMap.end())
    {
        return memo->second;
    }
    // Throws when the bundle has no basic record; nothing is remembered in that case.
    const int32_t groupId = GroupIdOf(info->second->ResourcePath());
    m_AssetPathToResourceGroupIdMap.emplace(assetPath, groupId);
    return groupId;
}

bool AssetModule::Loader::IsLoadingAnyAsset() const
{
    // Counts caches whose outcome is still open. A failed bundle has left its count, so it does
    // not keep this true.
    return m_AssetPathsNotReadyOrFailureCount > 0 || m_ResourcePathsNotReadyOrFailureCount > 0;
}

std::map<std::string, AssetCacheQuery> AssetModule::Loader::GetAssetCacheQueries() const
{
    std::map<std::string, AssetCacheQuery> queries;
    for (const auto& [path, cache] : m_AssetCaches)
    {
        AssetCacheQuery query;
        query.Path = cache->Path;
        query.ErrorMessage = cache->ErrorMessage;
        query.LoadingProgress = cache->LoadingProgress();
        query.RetainCount = cache->RetainCount();
        query.Status = cache->Status;
        if (cache->Info)
        {
            // The aliasing constructor points at the path set but shares ownership of the whole
            // record, so the query stays valid after the cache has been reset, without copying the
            // set.
            query.DependencyAssetPaths =
                std::shared_ptr<const PathSet>(cache->Info, &cache->Info->DependencyAssetPaths());
        }
        query.ResourcePath = cache->ResourcePath;
        queries.emplace(path, std::move(query));
    }
    return queries;
}

std::map<std::string, ResourceCacheQuery> AssetModule::Loader::GetResourceCacheQueries() const
{
    std::map<std::string, ResourceCacheQuery> queries;
    for (const auto& [path, cache] : m_ResourceCaches)
    {
        ResourceCacheQuery query;
        query.Path = cache->Path;
        query.ErrorMessage = cache->ErrorMessage;
        query.LoadingProgress = cache->LoadingProgress();
        query.RetainCount = cache->RetainCount();
        query.Status = cache->Status;
        queries.emplace(path, std::move(query));
    }
    return queries;
}

// --- index lookups and the reference checks

const ResourceBasicInfo& AssetModule::Loader::BasicInfoOf(const std::string& resourcePath) const
{
    const ResourceBasicInfoMap& basicInfos = ReadWriteIndex().ResourceBasicInfos();
    auto it = basicInfos.find(resourcePath);
    // A null record is treated like a missing one, so the reference returned below is backed by an
    // object.
    if (it == basicInfos.end() || !it->second)
    {
        throw KeyNotFoundException(
            Utility::Text::Format("The given key '{0}' was not present in the dictionary.", resourcePath));
    }
    return *it->second;
}

const PathSet& AssetModule::Loader::DependencyResourcePathsOf(const ResourceBasicInfo& basicInfo)
{
    // Static because callers keep the returned reference beyond the call: CheckResourceWalk stores
    // the address of the set in its pending list.
    static const PathSet s_None;
    // The forward edges are made by the update check; a record without them has none.
    return basicInfo.HasDependencyResourcePaths()
               ? const_cast<ResourceBasicInfo&>(basicInfo).DependencyResourcePaths()
               : s_None;
}

int32_t AssetModule::Loader::GroupIdOf(const std::string& resourcePath) const
{
    return BasicInfoOf(resourcePath).GroupId;
}

void AssetModule::Loader::CheckGroupUpToDate(const std::string& assetPath,
                                             const std::string& resourcePath) const
{
    const int32_t groupId = GroupIdOf(resourcePath);
    IResourceUpdater* updater = m_Owner.ResourceUpdater();
    // Having no updater counts as not up to date, so loading and unloading both throw in that
    // case.
    if (!updater || updater->GetResourceGroupStatus(groupId) != ResourceGroupStatus::UpToDate)
    {
        throw InvalidOperationException(Utility::Text::Format(
            "Asset '{0}' cannot be used until resource group '{1}' is done updating.", assetPath, groupId));
    }
}

void AssetModule::Loader::CheckResourceExists(const std::string& resourcePath) const
{
    // Accepts the same three sources that EnsureResourceCache tries, so a path that passes here
    // can be given a cache there while the indexes stay unchanged.
    if (FindResourceCache(resourcePath) || ReadWriteIndex().ResourceInfos().count(resourcePath) != 0 ||
        InstallerIndex().ResourceInfos().count(resourcePath) != 0)
    {
        return;
    }
    throw InvalidOperationException(
        Utility::Text::Format("Resource info for path '{0}' not found.", resourcePath));
}

void AssetModule::Loader::CheckResourceWalk(const std::string& resourcePath)
{
    // Every bundle the walk will reach has its records. Bundles may depend on each other: the walk
    // skips what it has visited, so a cycle among them is no error.
    std::unordered_set<std::string> visited{resourcePath};
    // Holds pointers to the sets inside the index records rather than copies, so those records
    // must not change during the walk.
    std::vector<const PathSet*> pending{&DependencyResourcePathsOf(BasicInfoOf(resourcePath))};
    while (!pending.empty())
    {
        const PathSet* paths = pending.back();
        pending.pop_back();
        for (const std::string& path : *paths)
        {
            // Marking on first sight is what ends the walk. If A depends on B and C, and B on A,
            // then B and C are checked once each and B's edge back to A is skipped.
            if (!visited.insert(path).second)
            {
                continue;
            }
            CheckResourceExists(path);
            pending.push_back(&DependencyResourcePathsOf(BasicInfoOf(path)));
        }
    }
}

// Walks the asset dependencies depth first with an explicit stack, so a long chain costs heap
// rather than call depth. A path in onStack is an ancestor of the current one, a path in done has
// been fully checked, and chain mirrors the stack for the error text. It creates no cache and
// throws on the first missing record or cycle.
void AssetModule::Loader::CheckReferences(const std::string& assetPath, const AssetInfo& assetInfo)
{
    // Only assets without a live cache are made afresh; a live cache's references were checked
    // when it was made, and it cannot depend on a path that has no cache yet.
    struct Frame
    {
        const std::string* path;
        const AssetInfo* info;
        PathSet::const_iterator next;
    };
    std::unordered_set<std::string> done;
    std::unordered_set<std::string> onStack;
    std::vector<Frame> stack;
    std::vector<const std::string*> chain;
    const AssetInfoMap& assetInfos = ReadWriteIndex().AssetInfos();
    auto push = [&](const std::string& path, const AssetInfo& info)
    {
        CheckResourceExists(info.ResourcePath());
        // The bundle graph matters only for an asset with dependency assets, since only then does
        // its cache retain the bundles its own bundle depends on.
        if (!info.DependencyAssetPaths().empty())
        {
            CheckResourceWalk(info.ResourcePath());
        }
        // The frame keeps the address of the path. It stays valid because the string is either the
        // caller's argument or an element of a set in the index.
        stack.push_back({&path, &info, info.DependencyAssetPaths().begin()});
        chain.push_back(&path);
        onStack.insert(path);
    };
    push(assetPath, assetInfo);
    while (!stack.empty())
    {
        Frame& top = stack.back();
        if (top.next == top.info->DependencyAssetPaths().end())
        {
            // Leaving onStack for done is what lets a shared dependency pass: if A needs B and C
            // and both need D, D is checked under B and skipped under C without looking like a
            // cycle.
            onStack.erase(*top.path);
            done.insert(*top.path);
            stack.pop_back();
            chain.pop_back();
            continue;
        }
        // The iterator moves on before the push below, which may reallocate the stack and
        // invalidate top. The copied reference to the path is unaffected, as it refers into the
        // set.
        const std::string& path = *top.next++;
        if (onStack.count(path) != 0)
        {
            throw InvalidOperationException("Dependency cycle between assets: " + CycleText(chain, path) +
                                            ".");
        }
        if (done.count(path) != 0 || FindAssetCache(path))
        {
            continue;
        }
        auto info = assetInfos.find(path);
        if (info == assetInfos.end() || !info->second)
        {
            throw InvalidOperationException(
                Utility::Text::Format("Asset info for path '{0}' not found.", path));
        }
        push(path, *info->second);
    }
}

// --- caches

AssetModule::Loader::AssetCache* AssetModule::Loader::FindAssetCache(const std::string& assetPath) const
{
    auto it = m_AssetCaches.find(assetPath);
    return it == m_AssetCaches.end() ? nullptr : it->second.get();
}

AssetModule::Loader::ResourceCache* AssetModule::Loader::FindResourceCache(
    const std::string& resourcePath) const
{
    auto it = m_ResourceCaches.find(resourcePath);
    return it == m_ResourceCaches.end() ? nullptr : it->second.get();
}

// Fills a pooled cache and lists it without initialising it. The path must not have a cache yet:
// emplace would not replace the existing entry, and the returned reference relies on the map
// having taken ownership.
AssetModule::Loader::AssetCache& AssetModule::Loader::NewAssetCache(
    const std::string& assetPath, std::shared_ptr<const AssetInfo> assetInfo, bool isScene)
{
    std::unique_ptr<AssetCache> pooled = m_AssetCachePool->Acquire();
    AssetCache& cache = *pooled;
    cache.Path = assetPath;
    // Read before the next line moves assetInfo away and leaves it null.
    cache.ResourcePath = assetInfo->ResourcePath();
    cache.Info = std::move(assetInfo);
    cache.Owner = this;
    cache.IsScene = isScene;
    m_AssetCaches.emplace(assetPath, std::move(pooled));
    return cache;
}

AssetModule::Loader::AssetCache& AssetModule::Loader::AcquireAssetCache(
    const std::string& assetPath, std::shared_ptr<const AssetInfo> assetInfo, bool isScene)
{
    AssetCache& cache = NewAssetCache(assetPath, std::move(assetInfo), isScene);
    // Init runs once the cache is in the map with its owner set, so a lookup of this path during
    // Init finds it instead of making a second one.
    cache.Init();
    return cache;
}

std::shared_ptr<const AssetInfo> AssetModule::Loader::AssetInfoOf(const std::string& assetPath) const
{
    const AssetInfoMap& assetInfos = ReadWriteIndex().AssetInfos();
    auto info = assetInfos.find(assetPath);
    if (info == assetInfos.end() || !info->second)
    {
        throw InvalidOperationException(
            Utility::Text::Format("Asset info for path '{0}' not found.", assetPath));
    }
    return info->second;
}

AssetModule::Loader::ResourceCache& AssetModule::Loader::AcquireResourceCache(const std::string& resourcePath,
                                                                              bool fromReadWritePath)
{
    std::unique_ptr<ResourceCache> pooled = m_ResourceCachePool->Acquire();
    ResourceCache& cache = *pooled;
    cache.Path = resourcePath;
    // Owner must be set before Init, which goes through it to count the cache as not ready and to
    // start ticking.
    cache.Owner = this;
    cache.ShouldLoadFromReadWritePath = fromReadWritePath;
    m_ResourceCaches.emplace(resourcePath, std::move(pooled));
    cache.Init();
    return cache;
}

AssetModule::Loader::ResourceCache& AssetModule::Loader::EnsureResourceCache(const std::string& resourcePath)
{
    if (ResourceCache* cache = FindResourceCache(resourcePath))
    {
        return *cache;
    }
    // The read-write index is asked first, so a bundle present in both indexes is loaded from the
    // read-write folder. The choice is fixed when the cache is made; a live cache is returned
    // above whatever the indexes say now.
    if (ReadWriteIndex().ResourceInfos().count(resourcePath) != 0)
    {
        return AcquireResourceCache(resourcePath, true);
    }
    if (InstallerIndex().ResourceInfos().count(resourcePath) != 0)
    {
        return AcquireResourceCache(resourcePath, false);
    }
    throw InvalidOperationException(
        Utility::Text::Format("Resource info for path '{0}' not found.", resourcePath));
}

// --- bookkeeping of the tick list and the sets

void AssetModule::Loader::StartTicking(BaseCache& cache)
{
    m_TickDelegates.push_back(&cache);
}

void AssetModule::Loader::StopTicking(BaseCache& cache)
{
    // Erasing in place keeps the other caches in the order they started ticking, which is the
    // order in which they are offered free slots.
    auto it = std::find(m_TickDelegates.begin(), m_TickDelegates.end(), &cache);
    if (it != m_TickDelegates.end())
    {
        m_TickDelegates.erase(it);
    }
}

namespace
{

template <class T>
void AddListed(std::vector<T*>& list, T& item, size_t& index, size_t notListed)
{
    if (index == notListed)
    {
        // The item remembers its own position, so RemoveListed needs no search, and an item
        // already listed is left where it is.
        index = list.size();
        list.push_back(&item);
    }
}

template <class T, class IndexOf>
void RemoveListed(std::vector<T*>& list, size_t& index, size_t notListed, IndexOf indexOf)
{
    if (index == notListed)
    {
        return;
    }
    // Fills the gap with the last element instead of shifting the rest. Removing A from A, B, C
    // moves C to position 0, sets its index to 0 and leaves C, B, so the order of the list is not
    // kept.
    T* last = list.back();
    list[index] = last;
    indexOf(*last) = index;
    list.pop_back();
    // Has to come after the last element's index is written: when the item is itself the last,
    // both are the same field and it must end as not listed.
    index = notListed;
}

}  // namespace

void AssetModule::Loader::MarkUnretained(AssetCache& cache)
{
    AddListed(m_UnretainedAssetCaches, cache, cache.m_UnretainedIndex, BaseCache::kNotListed);
}

void AssetModule::Loader::UnmarkUnretained(AssetCache& cache)
{
    RemoveListed(m_UnretainedAssetCaches, cache.m_UnretainedIndex, BaseCache::kNotListed,
                 [](AssetCache& c) -> size_t& { return c.m_UnretainedIndex; });
}

void AssetModule::Loader::MarkUnretained(ResourceCache& cache)
{
    AddListed(m_UnretainedResourceCaches, cache, cache.m_UnretainedIndex, BaseCache::kNotListed);
}

void AssetModule::Loader::UnmarkUnretained(ResourceCache& cache)
{
    RemoveListed(m_UnretainedResourceCaches, cache.m_UnretainedIndex, BaseCache::kNotListed,
                 [](ResourceCache& c) -> size_t& { return c.m_UnretainedIndex; });
}

void AssetModule::Loader::EnterNotReady(BaseCache& cache, bool isAsset)
{
    // The flag lets each cache be counted once however often this is called. The caller must pass
    // the same isAsset value on leaving, or the wrong counter goes down.
    if (!cache.m_NotReadyOrFailure)
    {
        cache.m_NotReadyOrFailure = true;
        ++(isAsset ? m_AssetPathsNotReadyOrFailureCount : m_ResourcePathsNotReadyOrFailureCount);
    }
}

void AssetModule::Loader::LeaveNotReady(BaseCache& cache, bool isAsset)
{
    // Repeated calls are expected: a bundle leaves when it succeeds or fails and calls again from
    // Reset, and the second call must not lower the count.
    if (cache.m_NotReadyOrFailure)
    {
        cache.m_NotReadyOrFailure = false;
        --(isAsset ? m_AssetPathsNotReadyOrFailureCount : m_ResourcePathsNotReadyOrFailureCount);
    }
}

// --- slots

namespace
{

// Takes a wrapper from its pool, lets configure give it its engine task and values, starts it and
// puts it in a slot. A start that throws gives the wrapper back and passes the error on.
template <class Task, class Factory, class Configure>
std::unique_ptr<Task> StartTask(IRefPool<Task>& pool, Factory& factory, std::vector<Task*>& running,
                                Configure&& configure)
{
    std::unique_ptr<Task> task = pool.Acquire();
    try
    {
        task->OnCreate(factory);
        configure(*task);
        task->OnStart();
    }
    catch (...)
    {
        // OnReset forwards through Impl, which is still null if the factory threw on the wrapper's
        // first use.
        if (task->Impl)
        {
            task->OnReset();
        }
        pool.Release(std::move(task));
        throw;
    }
    // Listed only after OnStart has returned, so a failed start neither takes a slot nor gets
    // updated. The list holds a plain pointer; the caller owns the task and must hand it to
    // StopTask to free the slot.
    running.push_back(task.get());
    return task;
}

template <class Task>
void StopTask(IRefPool<Task>& pool, std::vector<Task*>& running, std::unique_ptr<Task> task)
{
    // The raw pointer leaves the running list before the wrapper is reset and pooled, so the tick
    // cannot update a task that is no longer in use.
    auto it = std::find(running.begin(), running.end(), task.get());
    if (it != running.end())
    {
        running.erase(it);
    }
    task->OnReset();
    pool.Release(std::move(task));
}

}  // namespace

std::unique_ptr<AssetModule::Loader::AssetLoadingTask> AssetModule::Loader::RunAssetLoadingTask(
    const std::string& assetPath, const std::any& resourceObject)
{
    // The local shared pointer keeps the factory alive while StartTask uses it by reference.
    std::shared_ptr<ISimpleFactory<IAssetLoadingTaskImpl>> factory = AssetLoadingTaskImplFactory();
    return StartTask(*m_AssetLoadingTaskPool, *factory, m_RunningAssetLoadingTasks,
                     [&](AssetLoadingTask& task)
                     {
                         task.SetResourceObject(resourceObject);
                         task.SetAssetPath(assetPath);
                     });
}

void AssetModule::Loader::StopAndResetAssetLoadingTask(std::unique_ptr<AssetLoadingTask> task)
{
    StopTask(*m_AssetLoadingTaskPool, m_RunningAssetLoadingTasks, std::move(task));
}

std::unique_ptr<AssetModule::Loader::ResourceLoadingTask> AssetModule::Loader::RunResourceLoadingTask(
    const std::string& resourcePath, const std::string& resourceParentDir)
{
    std::shared_ptr<ISimpleFactory<IResourceLoadingTaskImpl>> factory = ResourceLoadingTaskImplFactory();
    return StartTask(*m_ResourceLoadingTaskPool, *factory, m_RunningResourceLoadingTasks,
                     [&](ResourceLoadingTask& task)
                     {
                         task.SetResourcePath(resourcePath);
                         task.SetResourceParentDir(resourceParentDir);
                     });
}

void AssetModule::Loader::StopAndResetResourceLoadingTask(std::unique_ptr<ResourceLoadingTask> task)
{
    StopTask(*m_ResourceLoadingTaskPool, m_RunningResourceLoadingTasks, std::move(task));
}

// --- the tick

void AssetModule::Loader::Update(TimeStruct timeStruct)
{
    ErrorCollector errors;
    // Goes first so that a cache losing its last accessor here can be freed by
    // ReleaseUnretainedAssetCaches in the same tick.
    ReleaseAssetAccessors();
    UpdateRunningAssetLoadingTasks(timeStruct, errors);
    UpdateRunningResourceLoadingTasks(timeStruct, errors);
    // Follows the task updates, so a bundle task that finishes or fails in this tick is noticed by
    // its cache in the same tick. A task started here gets its first OnUpdate in the next one.
    UpdateTickDelegates(timeStruct, errors);
    ReleaseUnretainedAssetCaches();
    // Asset caches are freed each tick, bundles only when forced or when more than the interval
    // has passed. With an interval of 60 and a last release at 100, a tick at 160 does nothing and
    // one at 161 releases. Coming after the asset step lets it include bundles those assets have
    // just let go.
    if (m_ShouldForceUnloadUnusedResources ||
        timeStruct.UnscaledTime - m_LastReleaseResourcesTime > m_Owner.ReleaseResourceInterval())
    {
        // A forced release restarts the interval too.
        m_LastReleaseResourcesTime = timeStruct.UnscaledTime;
        m_ShouldForceUnloadUnusedResources = false;
        ReleaseUnusedResourceCaches(errors);
    }
    errors.RethrowFirst();
}

void AssetModule::Loader::ReleaseAssetAccessors()
{
    if (m_AssetAccessorsToRelease.empty())
    {
        return;
    }
    for (AssetAccessor* accessor : m_AssetAccessorsToRelease)
    {
        accessor->Reset();
        // Out of the in-use list; back to the pool once no caller holds it either.
        const size_t index = accessor->m_InUseIndex;
        accessor->m_InUseIndex = AssetAccessor::kNotListed;
        // Taking the entry out of the list leaves this local as the loader's only reference. If no
        // caller holds the accessor, the end of this iteration runs AccessorReturner and pools it;
        // otherwise that happens when the caller lets go.
        std::shared_ptr<AssetAccessor> held = std::move(m_AssetAccessorsInUse[index]);
        // The last entry fills the gap and its stored index is corrected. With four in use and
        // index 1 released, entry 3 moves to 1 and three remain. When the released entry is the
        // last, there is nothing to move.
        if (index + 1 != m_AssetAccessorsInUse.size())
        {
            m_AssetAccessorsInUse[index] = std::move(m_AssetAccessorsInUse.back());
            m_AssetAccessorsInUse[index]->m_InUseIndex = index;
        }
        m_AssetAccessorsInUse.pop_back();
    }
    m_AssetAccessorsToRelease.clear();
}

void AssetModule::Loader::UpdateRunningAssetLoadingTasks(TimeStruct timeStruct, ErrorCollector& errors)
{
    // The size and the element are read afresh on each step, so no iterator can go stale if an
    // update changes the list.
    for (size_t i = 0; i < m_RunningAssetLoadingTasks.size(); ++i)
    {
        errors.Run([&] { m_RunningAssetLoadingTasks[i]->OnUpdate(timeStruct); });
    }
}

void AssetModule::Loader::UpdateRunningResourceLoadingTasks(TimeStruct timeStruct, ErrorCollector& errors)
{
    for (size_t i = 0; i < m_RunningResourceLoadingTasks.size(); ++i)
    {
        errors.Run([&] { m_RunningResourceLoadingTasks[i]->OnUpdate(timeStruct); });
    }
}

void AssetModule::Loader::UpdateTickDelegates(TimeStruct timeStruct, ErrorCollector& errors)
{
    // Works on a copy because a cache that finishes calls StopTicking from its own Update and so
    // erases itself from m_TickDelegates. A cache that starts ticking during the pass waits for
    // the next tick. The copied pointers stay valid since Update frees caches only after this
    // step.
    m_TempTickDelegates.assign(m_TickDelegates.begin(), m_TickDelegates.end());
    for (BaseCache* cache : m_TempTickDelegates)
    {
        errors.Run([&] { cache->Update(timeStruct); });
    }
    m_TempTickDelegates.clear();
}

void AssetModule::Loader::ReleaseUnretainedAssetCaches()
{
    // Repeats because resetting an asset can drop the last retain on its dependencies and list
    // them in turn. If A alone retains B, the first pass frees A and the second frees B, both
    // within this tick.
    while (!m_UnretainedAssetCaches.empty())
    {
        m_TempAssetCaches.assign(m_UnretainedAssetCaches.begin(), m_UnretainedAssetCaches.end());
        for (AssetCache* cache : m_TempAssetCaches)
        {
            // An earlier reset in this pass may have taken the cache off the list since the copy
            // was made.
            if (cache->m_UnretainedIndex == BaseCache::kNotListed)
            {
                continue;
            }
            UnmarkUnretained(*cache);
            // Extracted while Path is still set, as the base reset clears it. The node keeps the
            // cache alive through Reset, while a lookup of the path no longer finds it.
            auto node = m_AssetCaches.extract(cache->Path);
            cache->Reset();
            m_AssetCachePool->Release(std::move(node.mapped()));
        }
        m_TempAssetCaches.clear();
    }
}

void AssetModule::Loader::ReleaseUnusedResourceCaches(ErrorCollector& errors)
{
    while (!m_UnretainedResourceCaches.empty())
    {
        // Taking the last element avoids moving others, and reading the list afresh each time
        // picks up bundles added in the meantime.
        ResourceCache* cache = m_UnretainedResourceCaches.back();
        UnmarkUnretained(*cache);
        auto node = m_ResourceCaches.extract(cache->Path);
        // The bundle's Reset passes on a destroyer error only after emptying the cache, so the
        // cache can still go back to the pool and the loop continue with the next one.
        errors.Run([&] { cache->Reset(); });
        m_ResourceCachePool->Release(std::move(node.mapped()));
    }
}

}  // namespace VEX::Kestrel::Core::Asset
