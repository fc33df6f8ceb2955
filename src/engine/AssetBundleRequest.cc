// AssetBundleRequest: its work is the store's asset lookup.
#include "engine/AssetBundleRequest.h"

#include "engine/AssetBundleStore.h"

namespace Engine
{

void AssetBundleRequest::Execute()
{
    AssetBundleStore::Get().ReadAsset(*this);
}

}  // namespace Engine
