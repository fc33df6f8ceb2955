// AssetModule::Loader::AssetCache: the asset's waits, its slot, and the notification passes.
#include "kestrel/framework/asset/AssetModule.Loader.AssetCache.h"

#include <algorithm>

#include "kestrel/framework/asset/AssetModule.Loader.AssetAccessor.h"
#include "kestrel/framework/asset/AssetModule.Loader.AssetLoadingTask.h"
#include "kestrel/framework/asset/AssetModule.Loader.ResourceCache.h"
#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/Utility.Text.h"

namespace VEX::Kestrel::Core::Asset
{

namespace
{

// Takes one asset from waiting for its dependency assets, through its bundle and a loading slot,
// to Ready or Failure. The first two waits end through observer calls from other caches; Update,
// while the cache ticks, handles the slot and the engine load. A cache retains its dependency
// assets, its bundle and the bundles listed in m_DependencyResourcePaths, and Reset gives those
// retains back. The ending passes tell dependants before accessors and run callbacks through an
// ErrorCollector, which rethrows only after the pass.
const PathSet& EmptyPathSet()
{
    static const PathSet s_Empty;
    return s_Empty;
}

}  // namespace

// Without Info there are no dependencies, so callers can loop over the result unchecked.
const PathSet& AssetModule::Loader::AssetCache::DependencyAssetPaths() const
{
    return Info ? Info->DependencyAssetPaths() : EmptyPathSet();
}

float AssetModule::Loader::AssetCache::LoadingProgress() const
{
    return m_LoadingTask ? m_LoadingTask->Progress() : 0.0f;
}

// Returns true when there are dependency assets that Init still has to retain and observe;
// otherwise the cache already waits for its bundle.
bool AssetModule::Loader::AssetCache::BeginInit()
{
    m_LastLoadingProgress = 0;
    Owner->EnterNotReady(*this, true);
    ResourceCache& resource = Owner->EnsureResourceCache(ResourcePath);
    resource.IncreaseRetainCount();
    if (DependencyAssetPaths().empty())
    {
        // Set before AddObserver: should the bundle answer from inside that call, a later
        // assignment would overwrite the state the answer chose.
        Status = AssetCacheStatus::WaitingForResource;
        resource.AddObserver(*this);
        return false;
    }
    Status = AssetCacheStatus::WaitingForDeps;
    return true;
}

// Example: A needs B, B needs C, and none has a cache. B is created and pushed, then C is created
// and, having no dependencies, waits for its bundle. B retains and observes C, B's frame ends, and
// only then does A retain and observe B.
void AssetModule::Loader::AssetCache::Init()
{
    if (!BeginInit())
    {
        return;
    }
    // The Init of each new dependency runs in full before the dependant retains and observes it,
    // as nested calls would do it, but on an explicit stack: a long chain needs no deep stack.
    struct Frame
    {
        AssetCache* cache;
        // Points into the cache's own dependency set, which must not change during the walk.
        PathSet::const_iterator next;
    };
    std::vector<Frame> stack;
    stack.push_back({this, DependencyAssetPaths().begin()});
    while (!stack.empty())
    {
        AssetCache* cache = stack.back().cache;
        if (stack.back().next == cache->DependencyAssetPaths().end())
        {
            // The lookup cannot be empty: BeginInit created or found this bundle's cache and
            // retained it.
            cache->DFSAddResourceRetainCounts(*Owner->FindResourceCache(cache->ResourcePath));
            stack.pop_back();
            if (!stack.empty())
            {
                cache->IncreaseRetainCount();
                cache->AddObserver(*stack.back().cache);
            }
            continue;
        }
        const std::string& path = *stack.back().next++;
        AssetCache* dependency = Owner->FindAssetCache(path);
        if (!dependency)
        {
            dependency = &Owner->NewAssetCache(path, Owner->AssetInfoOf(path), false);
            if (dependency->BeginInit())
            {
                stack.push_back({dependency, dependency->DependencyAssetPaths().begin()});
                continue;
            }
        }
        // The dependant may already have failed through an earlier dependency. The rest are
        // retained all the same, because Reset gives back one retain for each.
        dependency->IncreaseRetainCount();
        dependency->AddObserver(*cache);
    }
}

// Retains once each bundle that the root needs, directly or through others, and records its path
// for Reset. Example: R needs S and T, and S needs T; S and T get one retain each, whichever path
// reaches T first.
void AssetModule::Loader::AssetCache::DFSAddResourceRetainCounts(ResourceCache& root)
{
    // Iterative, so a deep bundle graph cannot exhaust the stack; the order is that of a
    // depth-first walk.
    std::unordered_set<std::string>& visited = Owner->m_DFSVisitedFlag;
    // The set belongs to the loader and is reused by each walk, so two walks must not overlap. The
    // root goes in at once because BeginInit has already retained it.
    visited.clear();
    visited.insert(root.Path);
    struct Frame
    {
        const PathSet* paths;
        PathSet::const_iterator next;
    };
    std::vector<Frame> stack;
    const PathSet& rootPaths = DependencyResourcePathsOf(Owner->BasicInfoOf(root.Path));
    stack.push_back({&rootPaths, rootPaths.begin()});
    while (!stack.empty())
    {
        // This reference must not be used after the push_back below, which may move the frames.
        Frame& top = stack.back();
        if (top.next == top.paths->end())
        {
            stack.pop_back();
            continue;
        }
        const std::string& path = *top.next++;
        // Ends cycles as well as repeats: a bundle seen before is neither retained nor entered
        // again.
        if (!visited.insert(path).second)
        {
            continue;
        }
        ResourceCache& dependency = Owner->EnsureResourceCache(path);
        dependency.IncreaseRetainCount();
        m_DependencyResourcePaths.push_back(path);
        const PathSet& paths = DependencyResourcePathsOf(Owner->BasicInfoOf(path));
        stack.push_back({&paths, paths.begin()});
    }
    visited.clear();
}

void AssetModule::Loader::AssetCache::MarkAsUnretained()
{
    Owner->MarkUnretained(*this);
}

void AssetModule::Loader::AssetCache::UnmarkAsUnretained()
{
    Owner->UnmarkUnretained(*this);
}

void AssetModule::Loader::AssetCache::IncreaseRetainCount()
{
    BaseCache::IncreaseRetainCount();
    if (m_RetainCount > 0)
    {
        UnmarkAsUnretained();
    }
}

void AssetModule::Loader::AssetCache::ReduceRetainCount()
{
    BaseCache::ReduceRetainCount();
    // A cache still loading is not marked here; SucceedAndNotify or FinishFailure marks it at the
    // end if nothing retains it by then.
    if (m_RetainCount <= 0 && (Status == AssetCacheStatus::Ready || Status == AssetCacheStatus::Failure))
    {
        MarkAsUnretained();
    }
}

// A finished cache answers from inside this call and does not list the observer, so the observer's
// state must be ready for the answer beforehand.
void AssetModule::Loader::AssetCache::AddObserver(AssetCache& observer)
{
    switch (Status)
    {
        case AssetCacheStatus::Failure:
            observer.OnLoadDependencyAssetFailure(Path, ErrorMessage);
            break;
        case AssetCacheStatus::Ready:
            observer.OnLoadDependencyAssetSuccess();
            break;
        default:
            m_AssetObservers.push_back(&observer);
            break;
    }
}

void AssetModule::Loader::AssetCache::RemoveObserver(AssetCache& observer)
{
    auto it = std::find(m_AssetObservers.begin(), m_AssetObservers.end(), &observer);
    if (it != m_AssetObservers.end())
    {
        m_AssetObservers.erase(it);
    }
}

// On a finished cache the callbacks run inside this call, and a failure without an OnFailure
// callback throws from it.
void AssetModule::Loader::AssetCache::AddAccessor(const std::shared_ptr<AssetAccessor>& accessor)
{
    switch (Status)
    {
        case AssetCacheStatus::Failure:
            CallLoadAssetFailureOrThrow(accessor, ErrorMessage);
            break;
        case AssetCacheStatus::Ready:
            CallLoadAssetSuccess(accessor);
            break;
        default:
            m_AssetAccessors.push_back(accessor);
            break;
    }
}

void AssetModule::Loader::AssetCache::RemoveAccessor(const AssetAccessor& accessor)
{
    auto it = std::find_if(m_AssetAccessors.begin(), m_AssetAccessors.end(),
                           [&](const std::shared_ptr<AssetAccessor>& a) { return a.get() == &accessor; });
    if (it != m_AssetAccessors.end())
    {
        // Drops one shared reference, so the caller must hold another for as long as it uses the
        // accessor.
        m_AssetAccessors.erase(it);
    }
}

void AssetModule::Loader::AssetCache::OnLoadDependencyAssetSuccess()
{
    if (Status == AssetCacheStatus::Failure)
    {
        return;
    }
    ++m_DependencyAssetReadyCount;
    // With three dependencies, the first two calls only raise the count to 1 and 2; the third
    // moves on to the bundle.
    if (m_DependencyAssetReadyCount >= DependencyAssetPaths().size())
    {
        Status = AssetCacheStatus::WaitingForResource;
        Owner->EnsureResourceCache(ResourcePath).AddObserver(*this);
    }
}

// AddObserver calls this for a dependency that has already failed. A later failure reaches
// dependants through the loop in FailAndNotify instead.
void AssetModule::Loader::AssetCache::OnLoadDependencyAssetFailure(const std::string& assetPath,
                                                                   const std::string& errorMessage)
{
    if (Status == AssetCacheStatus::Failure)
    {
        return;
    }
    ErrorMessage = Utility::Text::Format(
        "Load dependency asset failure. Resource path: '{0}'. Inner error: [{1}].", assetPath, errorMessage);
    FailAndNotify();
}

void AssetModule::Loader::AssetCache::OnLoadResourceSuccess()
{
    if (Status == AssetCacheStatus::Failure)
    {
        return;
    }
    // No slot is taken yet; ticking starts here so that Update can ask for one.
    Status = AssetCacheStatus::WaitingForSlot;
    StartTicking();
}

void AssetModule::Loader::AssetCache::OnLoadResourceFailure(const std::string& resourcePath,
                                                            const std::string& errorMessage)
{
    if (Status == AssetCacheStatus::Failure)
    {
        return;
    }
    ErrorMessage = Utility::Text::Format("Load resource failure. Resource path: '{0}'. Inner error: [{1}].",
                                         resourcePath, errorMessage);
    FailAndNotify();
}

// Takes at most one step per tick: a task started in this tick is first polled in a later one.
void AssetModule::Loader::AssetCache::Update(TimeStruct)
{
    switch (Status)
    {
        case AssetCacheStatus::Loading:
            // The error is checked before IsDone, so a task that ended with an error is not taken
            // for a success.
            if (!m_LoadingTask->ErrorMessage().empty())
            {
                ErrorMessage = m_LoadingTask->ErrorMessage();
                FailAndNotify();
            }
            else if (!m_LoadingTask->IsDone())
            {
                const float progress = LoadingProgress();
                // The last value starts at 0, so a task still at 0 reports nothing.
                if (progress != m_LastLoadingProgress)
                {
                    m_LastLoadingProgress = progress;
                    ProgressAndNotify();
                }
            }
            else
            {
                // Must come before SucceedAndNotify, which gives up the task and whose callbacks
                // read AssetObject.
                AssetObject = m_LoadingTask->AssetObject();
                SucceedAndNotify();
            }
            break;
        case AssetCacheStatus::WaitingForSlot:
            // A scene uses neither slot nor task: it is Ready once its bundle is, and AssetObject
            // stays empty.
            if (IsScene)
            {
                SucceedAndNotify();
            }
            else if (Owner->HasFreeAssetSlot())
            {
                try
                {
                    m_LoadingTask = Owner->RunAssetLoadingTask(
                        Path, Owner->EnsureResourceCache(ResourcePath).ResourceObject);
                }
                catch (const std::exception& e)
                {
                    // A task that cannot start would hold this cache (and its callers) for ever.
                    ErrorMessage = e.what();
                    FailAndNotify();
                    // Leaves the switch, so that Failure is not overwritten with Loading below.
                    break;
                }
                Status = AssetCacheStatus::Loading;
            }
            break;
        default:
            break;
    }
}

// Does nothing without a task, as for a scene or a cache that failed while waiting.
void AssetModule::Loader::AssetCache::StopAndResetLoadingTask()
{
    if (m_LoadingTask)
    {
        Owner->StopAndResetAssetLoadingTask(std::move(m_LoadingTask));
    }
}

void AssetModule::Loader::AssetCache::SucceedAndNotify()
{
    // Set before any callback runs: an observer or accessor added by one is then answered at once
    // instead of joining a list that has already been handled.
    Status = AssetCacheStatus::Ready;
    Owner->LeaveNotReady(*this, true);
    // Nothing is left for the tick of a Ready cache to do.
    StopTicking();
    StopAndResetLoadingTask();
    ErrorCollector errors;
    // Callbacks may change the live list, so the loop runs over a copy.
    m_CopiedAssetObservers.assign(m_AssetObservers.begin(), m_AssetObservers.end());
    m_AssetObservers.clear();
    for (AssetCache* observer : m_CopiedAssetObservers)
    {
        errors.Run([&] { observer->OnLoadDependencyAssetSuccess(); });
    }
    m_CopiedAssetObservers.clear();
    // Copied only after the dependants' pass, so an accessor removed during that pass is not
    // notified.
    m_CopiedAssetAccessors.assign(m_AssetAccessors.begin(), m_AssetAccessors.end());
    m_AssetAccessors.clear();
    for (const std::shared_ptr<AssetAccessor>& accessor : m_CopiedAssetAccessors)
    {
        errors.Run([&] { CallLoadAssetSuccess(accessor); });
    }
    m_CopiedAssetAccessors.clear();
    // Covers retains given back while the asset was still loading, when ReduceRetainCount did not
    // mark the cache.
    if (m_RetainCount <= 0)
    {
        MarkAsUnretained();
    }
    errors.RethrowFirst();
}

// First half of a failure, run before the dependants are handled. ErrorMessage must already be
// set, since the dependants' messages quote it. The observers copied here are the ones
// FailAndNotify walks.
void AssetModule::Loader::AssetCache::BeginFailure()
{
    Status = AssetCacheStatus::Failure;
    Owner->LeaveNotReady(*this, true);
    StopTicking();
    StopAndResetLoadingTask();
    m_CopiedAssetObservers.assign(m_AssetObservers.begin(), m_AssetObservers.end());
    m_AssetObservers.clear();
}

// Second half, run once all copied dependants have been dealt with.
void AssetModule::Loader::AssetCache::FinishFailure(ErrorCollector& errors)
{
    m_CopiedAssetObservers.clear();
    m_CopiedAssetAccessors.assign(m_AssetAccessors.begin(), m_AssetAccessors.end());
    m_AssetAccessors.clear();
    for (const std::shared_ptr<AssetAccessor>& accessor : m_CopiedAssetAccessors)
    {
        errors.Run([&] { CallLoadAssetFailureOrThrow(accessor, ErrorMessage); });
    }
    m_CopiedAssetAccessors.clear();
    if (m_RetainCount <= 0)
    {
        MarkAsUnretained();
    }
}

// Example: A waits for B and B for C, and C fails. The states turn to Failure in the order C, B,
// A; the accessors are then told in the order A, B, C.
void AssetModule::Loader::AssetCache::FailAndNotify()
{
    // Each dependant fails in turn, its own dependants first and its accessors after them, as
    // nested calls would do it, but on an explicit stack: a long chain needs no deep stack.
    ErrorCollector errors;
    struct Frame
    {
        AssetCache* cache;
        size_t next;
    };
    std::vector<Frame> stack;
    BeginFailure();
    stack.push_back({this, 0});
    while (!stack.empty())
    {
        AssetCache* cache = stack.back().cache;
        if (stack.back().next == cache->m_CopiedAssetObservers.size())
        {
            stack.pop_back();
            cache->FinishFailure(errors);
            continue;
        }
        AssetCache* observer = cache->m_CopiedAssetObservers[stack.back().next++];
        // A dependant reached by two routes fails once and keeps the message of the first.
        if (observer->Status == AssetCacheStatus::Failure)
        {
            continue;
        }
        observer->ErrorMessage =
            Utility::Text::Format("Load dependency asset failure. Resource path: '{0}'. Inner error: [{1}].",
                                  cache->Path, cache->ErrorMessage);
        observer->BeginFailure();
        stack.push_back({observer, 0});
    }
    // Thrown only here, so an accessor's error does not stop the failure from reaching the rest of
    // the chain.
    errors.RethrowFirst();
}

void AssetModule::Loader::AssetCache::ProgressAndNotify()
{
    ErrorCollector errors;
    const float progress = LoadingProgress();
    // Unlike in the ending passes, the live list is kept, because these accessors still await
    // their result.
    m_CopiedAssetAccessors.assign(m_AssetAccessors.begin(), m_AssetAccessors.end());
    for (const std::shared_ptr<AssetAccessor>& accessor : m_CopiedAssetAccessors)
    {
        errors.Run([&] { CallLoadAssetProgress(accessor, progress); });
    }
    m_CopiedAssetAccessors.clear();
    errors.RethrowFirst();
}

// Undoes Init and leaves the cache fit for reuse. The dependency and bundle loops need Info and
// ResourcePath, so both are cleared only after them.
void AssetModule::Loader::AssetCache::Reset()
{
    m_AssetObservers.clear();
    m_CopiedAssetObservers.clear();
    m_AssetAccessors.clear();
    m_CopiedAssetAccessors.clear();
    StopTicking();
    StopAndResetLoadingTask();
    // The asset is let go before the retains on its bundles are given back.
    AssetObject.reset();
    for (const std::string& path : DependencyAssetPaths())
    {
        if (AssetCache* dependency = Owner->FindAssetCache(path))
        {
            // Removed before the retain goes, so a dependency still loading keeps no pointer to
            // this cache.
            dependency->RemoveObserver(*this);
            dependency->ReduceRetainCount();
        }
    }
    if (ResourceCache* resource = Owner->FindResourceCache(ResourcePath))
    {
        resource->RemoveObserver(*this);
        resource->ReduceRetainCount();
    }
    for (const std::string& path : m_DependencyResourcePaths)
    {
        if (ResourceCache* resource = Owner->FindResourceCache(path))
        {
            resource->ReduceRetainCount();
        }
    }
    m_DependencyResourcePaths.clear();
    Info.reset();
    Status = AssetCacheStatus::None;
    Owner->LeaveNotReady(*this, true);
    m_DependencyAssetReadyCount = 0;
    ResourcePath.clear();
    IsScene = false;
    m_LastLoadingProgress = 0;
    BaseCache::Reset();
}

void AssetModule::Loader::AssetCache::CallLoadAssetSuccess(const std::shared_ptr<AssetAccessor>& accessor)
{
    // Taken out first: a callback must not be destroyed while it runs.
    LoadAssetCallbackSet callbacks = std::move(accessor->CallbackSet);
    std::any context = std::move(accessor->Context);
    // A move leaves the source's contents unspecified, so both are emptied explicitly; the
    // callbacks cannot fire a second time for this load.
    accessor->CallbackSet = {};
    accessor->Context.reset();
    // Runs before OnSuccess, so the caller's callback sees the asset already postprocessed.
    if (accessor->OnPostprocessAsset)
    {
        accessor->OnPostprocessAsset(std::string(), accessor->AssetObject());
    }
    if (callbacks.OnSuccess)
    {
        callbacks.OnSuccess(accessor, context);
    }
}

// Without an OnFailure callback the message becomes an exception: an ending pass collects it,
// while AddAccessor lets it through to its caller. OnPostprocessAsset is not called on failure.
void AssetModule::Loader::AssetCache::CallLoadAssetFailureOrThrow(
    const std::shared_ptr<AssetAccessor>& accessor, const std::string& errorMessage)
{
    LoadAssetCallbackSet callbacks = std::move(accessor->CallbackSet);
    std::any context = std::move(accessor->Context);
    accessor->CallbackSet = {};
    accessor->Context.reset();
    if (!callbacks.OnFailure)
    {
        throw InvalidOperationException(errorMessage);
    }
    callbacks.OnFailure(accessor, errorMessage, context);
}

// The callbacks stay in the accessor, since more progress calls and the final result still need
// them.
void AssetModule::Loader::AssetCache::CallLoadAssetProgress(const std::shared_ptr<AssetAccessor>& accessor,
                                                            float progress)
{
    if (accessor->CallbackSet.OnProgress)
    {
        // A copy: the callback may load or unload, but its own accessor keeps its callbacks.
        OnLoadAssetProgress onProgress = accessor->CallbackSet.OnProgress;
        onProgress(accessor, progress, accessor->Context);
    }
}

}  // namespace VEX::Kestrel::Core::Asset
