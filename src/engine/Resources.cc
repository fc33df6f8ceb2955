// Resources: forwards to the engine's bundle store.
#include "engine/Resources.h"

#include "engine/AssetBundleStore.h"

namespace Engine
{

std::shared_ptr<AsyncOperation> Resources::UnloadUnusedAssets()
{
    return AssetBundleStore::Get().UnloadUnusedAssets();
}

}  // namespace Engine
