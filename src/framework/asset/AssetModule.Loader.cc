// AssetModule::Loader: settings taken at creation; a tick with nothing to do.
#include "framework/asset/AssetModule.Loader.h"

#include "framework/core/Exceptions.h"

namespace VEX::Kestrel::Core::Asset
{

AssetModule::Loader::Loader(AssetModule& owner)
    : m_Owner(owner),
      m_RefPoolModule(owner.RefPoolModule()),
      m_ConcurrentAssetLoaderCount(owner.ConcurrentAssetLoaderCount()),
      m_ConcurrentResourceLoaderCount(owner.ConcurrentResourceLoaderCount()),
      m_AssetCachePoolCapacity(owner.AssetCachePoolCapacity()),
      m_ResourceCachePoolCapacity(owner.ResourceCachePoolCapacity()),
      m_AssetAccessorPoolCapacity(owner.AssetAccessorPoolCapacity()),
      m_OnPostprocessAsset(owner.OnPostprocessAsset)
{
}

void AssetModule::Loader::Update(TimeStruct)
{
    // The request is served at the tick after it was made; with no caches there is nothing to free.
    m_ForceUnloadUnusedResources = false;
}

int32_t AssetModule::Loader::GetAssetResourceGroupId(const std::string&)
{
    throw InvalidOperationException("Asset loading is not supported yet.");
}

}  // namespace VEX::Kestrel::Core::Asset
