// AssetModule::Loader::ResourceCache: the bundle's slot, its engine task and its observers.
#include "kestrel/framework/asset/AssetModule.Loader.ResourceCache.h"

#include <algorithm>
#include <exception>

#include "kestrel/framework/asset/AssetModule.Loader.AssetCache.h"
#include "kestrel/framework/asset/AssetModule.Loader.ResourceLoadingTask.h"

namespace VEX::Kestrel::Core::Asset
{

// Takes one bundle from waiting for a slot, through an engine task polled once per tick, to Ready
// or Failure. Asset caches register as observers while the outcome is open and are told when it is
// known; later ones are answered on the spot. Once the outcome is known and nothing retains the
// bundle, the cache puts itself on the owner's unretained list, from which the loader later resets
// it and returns it to the pool.
float AssetModule::Loader::ResourceCache::LoadingProgress() const
{
    return m_LoadingTask ? m_LoadingTask->Progress() : 0.0f;
}

void AssetModule::Loader::ResourceCache::Init()
{
    // The false argument selects the bundle counter rather than the asset counter; each
    // LeaveNotReady call in this class has to pass the same value.
    Owner->EnterNotReady(*this, false);
    Status = ResourceCacheStatus::WaitingForSlot;
    StartTicking();
}

void AssetModule::Loader::ResourceCache::MarkAsUnretained()
{
    Owner->MarkUnretained(*this);
}

void AssetModule::Loader::ResourceCache::UnmarkAsUnretained()
{
    Owner->UnmarkUnretained(*this);
}

void AssetModule::Loader::ResourceCache::IncreaseRetainCount()
{
    BaseCache::IncreaseRetainCount();
    if (m_RetainCount > 0)
    {
        UnmarkAsUnretained();
    }
}

void AssetModule::Loader::ResourceCache::ReduceRetainCount()
{
    BaseCache::ReduceRetainCount();
    // A bundle still waiting or loading is not listed here even at zero retains. SucceedAndNotify
    // and FailAndNotify test the count again once the outcome is known.
    if (m_RetainCount <= 0 &&
        (Status == ResourceCacheStatus::Ready || Status == ResourceCacheStatus::Failure))
    {
        MarkAsUnretained();
    }
}

void AssetModule::Loader::ResourceCache::AddObserver(AssetCache& observer)
{
    switch (Status)
    {
        case ResourceCacheStatus::Failure:
            observer.OnLoadResourceFailure(Path, ErrorMessage);
            break;
        case ResourceCacheStatus::Ready:
            observer.OnLoadResourceSuccess();
            break;
        default:
            m_ResourceObservers.push_back(&observer);
            break;
    }
}

void AssetModule::Loader::ResourceCache::RemoveObserver(AssetCache& observer)
{
    auto it = std::find(m_ResourceObservers.begin(), m_ResourceObservers.end(), &observer);
    if (it != m_ResourceObservers.end())
    {
        m_ResourceObservers.erase(it);
    }
}

void AssetModule::Loader::ResourceCache::Update(TimeStruct)
{
    switch (Status)
    {
        case ResourceCacheStatus::Loading:
            // The error is tested before IsDone, so a task reporting both ends as a failure.
            if (!m_LoadingTask->ErrorMessage().empty())
            {
                ErrorMessage = m_LoadingTask->ErrorMessage();
                FailAndNotify();
            }
            else if (m_LoadingTask->IsDone())
            {
                ResourceObject = m_LoadingTask->ResourceObject();
                SucceedAndNotify();
            }
            break;
        case ResourceCacheStatus::WaitingForSlot:
            if (Owner->HasFreeResourceSlot())
            {
                try
                {
                    const std::string& folder =
                        ShouldLoadFromReadWritePath ? Owner->ReadWritePath() : Owner->InstallerPath();
                    // If starting throws, m_LoadingTask stays empty because StartTask has already
                    // given the wrapper back, and FailAndNotify then finds no task to stop.
                    m_LoadingTask = Owner->RunResourceLoadingTask(Path, folder);
                }
                catch (const std::exception& e)
                {
                    // A task that cannot start would hold the bundle's assets for ever.
                    ErrorMessage = e.what();
                    FailAndNotify();
                    // Leaves the switch before the Loading assignment below, which would otherwise
                    // overwrite the Failure status.
                    break;
                }
                Status = ResourceCacheStatus::Loading;
            }
            break;
        default:
            break;
    }
}

void AssetModule::Loader::ResourceCache::StopAndResetLoadingTask()
{
    if (m_LoadingTask)
    {
        // The move leaves m_LoadingTask empty, so calling this again, as Reset does after a
        // finished load, does nothing.
        Owner->StopAndResetResourceLoadingTask(std::move(m_LoadingTask));
    }
}

void AssetModule::Loader::ResourceCache::SucceedAndNotify()
{
    // The status changes before the callbacks, so an observer added during them is answered at
    // once instead of joining a list that will not be notified again.
    Status = ResourceCacheStatus::Ready;
    Owner->LeaveNotReady(*this, false);
    StopTicking();
    StopAndResetLoadingTask();
    // Iterating over a copy keeps the loop valid if a callback changes the observer list.
    m_CopiedResourceObservers.assign(m_ResourceObservers.begin(), m_ResourceObservers.end());
    m_ResourceObservers.clear();
    for (AssetCache* observer : m_CopiedResourceObservers)
    {
        observer->OnLoadResourceSuccess();
    }
    m_CopiedResourceObservers.clear();
    if (m_RetainCount <= 0)
    {
        MarkAsUnretained();
    }
}

void AssetModule::Loader::ResourceCache::FailAndNotify()
{
    Status = ResourceCacheStatus::Failure;
    Owner->LeaveNotReady(*this, false);
    StopTicking();
    StopAndResetLoadingTask();
    ErrorCollector errors;
    m_CopiedResourceObservers.assign(m_ResourceObservers.begin(), m_ResourceObservers.end());
    m_ResourceObservers.clear();
    for (AssetCache* observer : m_CopiedResourceObservers)
    {
        errors.Run([&] { observer->OnLoadResourceFailure(Path, ErrorMessage); });
    }
    m_CopiedResourceObservers.clear();
    if (m_RetainCount <= 0)
    {
        MarkAsUnretained();
    }
    // Comes last so that an observer's error cannot skip clearing the copy or listing the bundle
    // as unretained.
    errors.RethrowFirst();
}

void AssetModule::Loader::ResourceCache::Reset()
{
    m_ResourceObservers.clear();
    m_CopiedResourceObservers.clear();
    StopTicking();
    StopAndResetLoadingTask();
    std::exception_ptr destroyError;
    if (ResourceObject.has_value())
    {
        try
        {
            Owner->ResourceDestroyer()->Destroy(ResourceObject);
        }
        catch (...)
        {
            // Held back so that the cache is fully emptied before the error reaches the caller.
            destroyError = std::current_exception();
        }
    }
    Owner->LeaveNotReady(*this, false);
    ResourceObject.reset();
    ShouldLoadFromReadWritePath = false;
    Status = ResourceCacheStatus::None;
    // The base reset has to follow the steps above, because it sets Owner to null and they all go
    // through Owner. It throws if the bundle is still retained.
    BaseCache::Reset();
    if (destroyError)
    {
        std::rethrow_exception(destroyError);
    }
}

}  // namespace VEX::Kestrel::Core::Asset
