// AssetBundleStore: engine-internal owner of loaded bundles, their assets and pending operations.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kestrel/engine/assets/AssetBundle.h"
#include "kestrel/engine/assets/AssetBundleCreateRequest.h"
#include "kestrel/engine/assets/AssetBundleRequest.h"
#include "kestrel/engine/assets/AsyncOperation.h"

namespace Engine
{

// One per process. Operations queue here and run in a player pre-update hook, in the order they
// were made; operations made while the hook runs wait for the next frame. Main thread only.
class AssetBundleStore
{
public:
    static AssetBundleStore& Get();

    std::shared_ptr<AssetBundleCreateRequest> LoadBundle(const std::string& path, uint64_t offset);
    std::shared_ptr<AssetBundleRequest> LoadAsset(AssetBundle& bundle, const std::string& name);
    std::shared_ptr<AsyncOperation> UnloadUnusedAssets();
    void Unload(AssetBundle& bundle, bool unloadAllLoadedObjects);
    void UnloadAll(bool unloadAllObjects);
    std::vector<AssetBundle*> Bundles() const;

    // Drops pending operations and destroys every bundle and asset (the player's end).
    void DestroyAll();

    // Work of the operations.
    void ReadBundle(AssetBundleCreateRequest& request);
    void ReadAsset(AssetBundleRequest& request);
    void DestroyUnused();

private:
    AssetBundleStore() = default;

    void Queue(std::shared_ptr<AsyncOperation> operation);
    void RunPending();
    static bool IsReferenced(const Object& object);
    static void CheckMainThread(const char* operation);

    std::vector<std::unique_ptr<AssetBundle>> m_Bundles;
    std::vector<std::unique_ptr<Object>> m_Orphans;  // left behind by bundles unloaded without them
    std::vector<std::shared_ptr<AsyncOperation>> m_Pending;
    std::vector<std::shared_ptr<AsyncOperation>> m_Running;  // reused by RunPending
    bool m_HookAdded = false;
};

}  // namespace Engine
