// AssetModule::Loader::AssetAccessor: what an accessor reads through its cache, and its reuse.
#include "kestrel/framework/asset/AssetModule.Loader.AssetAccessor.h"

#include <limits>

#include "kestrel/framework/asset/AssetModule.Loader.AssetCache.h"
#include "kestrel/framework/core/Exceptions.h"

namespace VEX::Kestrel::Core::Asset
{

// An accessor keeps no asset state of its own: path, object and status are read through its cache
// pointer, with shared empty values when that is null. Init ties it to a cache and takes one
// retain, Reset undoes both, and Detach only forgets the cache. An accessor in use must pass
// through Reset or Detach before the next Init.
int AssetModule::Loader::AssetAccessor::s_SerialId = 0;

namespace
{

const std::string& EmptyString()
{
    static const std::string s_Empty;
    return s_Empty;
}

const std::any& NoObject()
{
    static const std::any s_None;
    return s_None;
}

}  // namespace

const std::string& AssetModule::Loader::AssetAccessor::AssetPath() const
{
    return m_AssetCache ? m_AssetCache->Path : EmptyString();
}

const std::any& AssetModule::Loader::AssetAccessor::AssetObject() const
{
    return m_AssetCache ? m_AssetCache->AssetObject : NoObject();
}

AssetAccessorStatus AssetModule::Loader::AssetAccessor::Status() const
{
    if (!m_AssetCache)
    {
        return AssetAccessorStatus::None;
    }
    // The four pending states look alike to the caller. There is no default label, so a compiler
    // can warn about a state added later.
    switch (m_AssetCache->Status)
    {
        case AssetCacheStatus::Ready:
            return AssetAccessorStatus::Ready;
        case AssetCacheStatus::Failure:
            return AssetAccessorStatus::Failure;
        case AssetCacheStatus::WaitingForResource:
        case AssetCacheStatus::WaitingForDeps:
        case AssetCacheStatus::WaitingForSlot:
        case AssetCacheStatus::Loading:
            return AssetAccessorStatus::Loading;
        case AssetCacheStatus::None:
            break;
    }
    return AssetAccessorStatus::None;
}

void AssetModule::Loader::AssetAccessor::Init(AssetCache* assetCache, const LoadAssetCallbackSet& callbackSet,
                                              std::any context,
                                              const OnPostprocessAssetHandler& onPostprocessAsset)
{
    // Both checks come before any change, so a refused Init leaves the accessor, the counter and
    // the cache as they were.
    if (m_SerialId > 0)
    {
        throw InvalidOperationException("Oops, I'm not reset.");
    }
    if (!assetCache)
    {
        throw ArgumentNullException("assetCache", "Oops!");
    }
    m_AssetCache = assetCache;
    // Serial ids stay positive: 0 means not in use.
    s_SerialId = s_SerialId == std::numeric_limits<int>::max() ? 1 : s_SerialId + 1;
    // After 2147483647 the next id is 1, so ids are unique only until the counter wraps.
    m_SerialId = s_SerialId;
    assetCache->IncreaseRetainCount();
    CallbackSet = callbackSet;
    OnPostprocessAsset = onPostprocessAsset;
    Context = std::move(context);
}

void AssetModule::Loader::AssetAccessor::Reset()
{
    if (m_SerialId == 0)
    {
        return;
    }
    // Kept in a local because the member is cleared before the retain is given back.
    AssetCache* cache = m_AssetCache;
    cache->RemoveAccessor(*this);
    CallbackSet = {};
    Context.reset();
    OnPostprocessAsset = nullptr;
    m_AssetCache = nullptr;
    m_SerialId = 0;
    m_QueuedForRelease = false;
    m_Unloaded = false;
    cache->ReduceRetainCount();
}

// No retain is given back, so the cache's count stays as it was. m_Loader, which Reset keeps, is
// dropped too.
void AssetModule::Loader::AssetAccessor::Detach()
{
    CallbackSet = {};
    Context.reset();
    OnPostprocessAsset = nullptr;
    m_AssetCache = nullptr;
    m_SerialId = 0;
    m_QueuedForRelease = false;
    m_Unloaded = false;
    m_Loader = nullptr;
}

}  // namespace VEX::Kestrel::Core::Asset
