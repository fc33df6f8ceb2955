// AssetBundleRequest: its work is the store's asset lookup.
#include "kestrel/engine/assets/AssetBundleRequest.h"

#include "kestrel/engine/assets/AssetBundleStore.h"

namespace Engine
{

void AssetBundleRequest::Execute()
{
    AssetBundleStore::Get().ReadAsset(*this);
}

}  // namespace Engine
