// AssetBundleCreateRequest: its work is the store's file read.
#include "engine/AssetBundleCreateRequest.h"

#include "engine/AssetBundle.h"
#include "engine/AssetBundleStore.h"

namespace Engine
{

AssetBundle* AssetBundleCreateRequest::assetBundle() const
{
    return m_Bundle.Get();
}

void AssetBundleCreateRequest::Execute()
{
    AssetBundleStore::Get().ReadBundle(*this);
}

}  // namespace Engine
