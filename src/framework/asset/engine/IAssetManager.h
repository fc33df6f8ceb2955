// IAssetManager: the asset API as the shell, the Lua facade and the table manager see it.
#pragma once

#include <any>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "kestrel/framework/asset/AssetCacheQuery.h"
#include "kestrel/framework/asset/AssetIndexRemoteFileInfo.h"
#include "kestrel/framework/asset/IAssetAccessor.h"
#include "kestrel/framework/asset/IAssetModule.h"
#include "kestrel/framework/asset/IResourceUpdater.h"
#include "kestrel/framework/asset/LoadAssetCallbackSet.h"
#include "kestrel/framework/asset/ResourceCacheQuery.h"
#include "kestrel/framework/asset/UpdateCheckCallbackSet.h"
#include "kestrel/framework/asset/engine/AssetManagerPrepareCallbackSet.h"
#include "kestrel/framework/core/IManager.h"

namespace VEX::Kestrel::Core
{
class IDownloadModule;
class IRefPoolModule;
}  // namespace VEX::Kestrel::Core

namespace VEX::Kestrel::Engine::Asset
{

// Every member but EditorMode, UnloadUnusedAssets and RequestUnloadUnusedAssetBundles forwards to
// the asset module, with its checks and messages. Main thread only.
class IAssetManager : public Core::IManager
{
public:
    // Made when the component is created; null before.
    virtual Core::Asset::IAssetModule* Module() const = 0;
    virtual Core::IDownloadModule* DownloadModule() const = 0;
    virtual void SetDownloadModule(Core::IDownloadModule* value) = 0;
    virtual Core::IRefPoolModule* RefPoolModule() const = 0;
    virtual void SetRefPoolModule(Core::IRefPoolModule* value) = 0;
    virtual Core::Asset::IResourceUpdater* ResourceUpdater() const = 0;
    virtual void Prepare(const AssetManagerPrepareCallbackSet& callbackSet, std::any context) = 0;
    virtual void CheckUpdate(const Core::Asset::AssetIndexRemoteFileInfo* remoteIndexFileInfo,
                             const Core::Asset::UpdateCheckCallbackSet& callbackSet, std::any context) = 0;
    virtual std::shared_ptr<Core::Asset::IAssetAccessor> LoadAsset(
        const std::string& assetPath, const Core::Asset::LoadAssetCallbackSet& callbackSet,
        std::any context) = 0;
    virtual std::shared_ptr<Core::Asset::IAssetAccessor> LoadSprite(
        const std::string& assetPath, const Core::Asset::LoadAssetCallbackSet& callbackSet,
        std::any context) = 0;
    virtual std::shared_ptr<Core::Asset::IAssetAccessor> LoadMultiplySprite(
        const std::string& assetPath, const Core::Asset::LoadAssetCallbackSet& callbackSet,
        std::any context) = 0;
    virtual std::shared_ptr<Core::Asset::IAssetAccessor> LoadSceneAsset(
        const std::string& sceneAssetPath, const Core::Asset::LoadAssetCallbackSet& callbackSet,
        std::any context) = 0;
    virtual void UnloadAsset(const std::shared_ptr<Core::Asset::IAssetAccessor>& assetAccessor) = 0;
    virtual int32_t GetAssetResourceGroupId(const std::string& assetPath) = 0;
    // False while there is no module.
    virtual bool IsLoadingAnyAsset() const = 0;
    // The module's RequestUnloadUnusedResources; without a module an error entry in the engine log.
    virtual void RequestUnloadUnusedAssetBundles() = 0;
    // Asks the engine to unload every loaded object nothing refers to.
    virtual void UnloadUnusedAssets() = 0;
    // Always false.
    virtual bool EditorMode() const = 0;
    virtual std::map<std::string, Core::Asset::AssetCacheQuery> GetAssetCacheQueries() const = 0;
    virtual std::map<std::string, Core::Asset::ResourceCacheQuery> GetResourceCacheQueries() const = 0;
};

}  // namespace VEX::Kestrel::Engine::Asset
