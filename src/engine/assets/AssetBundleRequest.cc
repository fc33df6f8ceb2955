// AssetBundleRequest: its work is the store's asset lookup.
#include "engine/assets/AssetBundleRequest.h"

#include "engine/assets/AssetBundleStore.h"

namespace Engine
{

void AssetBundleRequest::Execute()
{
    AssetBundleStore::Get().ReadAsset(*this);
}

}  // namespace Engine
