// AssetBundleCreateRequest: its work is the store's file read.
#include "kestrel/engine/assets/AssetBundleCreateRequest.h"

#include "kestrel/engine/assets/AssetBundle.h"
#include "kestrel/engine/assets/AssetBundleStore.h"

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
