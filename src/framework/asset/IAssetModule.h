// IAssetModule: the asset module as the engine-side asset manager and the launch sequence see it.
#pragma once

#include <any>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "kestrel/framework/asset/AssetCacheQuery.h"
#include "kestrel/framework/asset/AssetIndexRemoteFileInfo.h"
#include "kestrel/framework/asset/AssetModulePrepareCallbackSet.h"
#include "kestrel/framework/asset/IAssetAccessor.h"
#include "kestrel/framework/asset/IAssetIndexForInstallerLoader.h"
#include "kestrel/framework/asset/IAssetLoadingTaskImpl.h"
#include "kestrel/framework/asset/IObjectDestroyer.h"
#include "kestrel/framework/asset/IPreferenceStore.h"
#include "kestrel/framework/asset/IResourceLoadingTaskImpl.h"
#include "kestrel/framework/asset/IResourceUpdater.h"
#include "kestrel/framework/asset/ISimpleFactory.h"
#include "kestrel/framework/asset/LoadAssetCallbackSet.h"
#include "kestrel/framework/asset/ResourceCacheQuery.h"
#include "kestrel/framework/asset/UpdateCheckCallbackSet.h"
#include "kestrel/framework/core/IModule.h"

namespace VEX::Kestrel::Core
{
class IDownloadModule;
class IRefPoolModule;
}  // namespace VEX::Kestrel::Core

namespace VEX::Kestrel::Core::Asset
{

// Settings, preparation, the update check, the resource updater and the asset loader.
// A set-once setting fails with "Not set." when read unset and "Already set." when set twice.
class IAssetModule : public virtual IModule
{
public:
    // Set-once; null fails for "value" (after the "Already set." check).
    virtual IDownloadModule* DownloadModule() const = 0;
    virtual void SetDownloadModule(IDownloadModule* value) = 0;
    virtual IRefPoolModule* RefPoolModule() const = 0;
    virtual void SetRefPoolModule(IRefPoolModule* value) = 0;

    // Set-once; the loader treats 0 or less as its own default.
    virtual int32_t ConcurrentAssetLoaderCount() const = 0;
    virtual void SetConcurrentAssetLoaderCount(int32_t value) = 0;
    virtual int32_t ConcurrentResourceLoaderCount() const = 0;
    virtual void SetConcurrentResourceLoaderCount(int32_t value) = 0;
    // Set-once; not greater than 0 fails for "value" with "Must be greater than 0.".
    virtual int32_t AssetCachePoolCapacity() const = 0;
    virtual void SetAssetCachePoolCapacity(int32_t value) = 0;
    virtual int32_t ResourceCachePoolCapacity() const = 0;
    virtual void SetResourceCachePoolCapacity(int32_t value) = 0;
    virtual int32_t AssetAccessorPoolCapacity() const = 0;
    virtual void SetAssetAccessorPoolCapacity(int32_t value) = 0;
    // Set-once; negative fails for "value" with "Must be non-negative.".
    virtual int32_t DownloadRetryCount() const = 0;
    virtual void SetDownloadRetryCount(int32_t value) = 0;
    // Seconds between releases of unreferenced bundles; a plain value.
    virtual float ReleaseResourceInterval() const = 0;
    virtual void SetReleaseResourceInterval(float value) = 0;
    // Set-once; null fails for "value".
    virtual std::shared_ptr<IAssetIndexForInstallerLoader> IndexForInstallerLoader() const = 0;
    virtual void SetIndexForInstallerLoader(std::shared_ptr<IAssetIndexForInstallerLoader> value) = 0;
    virtual bool UpdateIsEnabled() const = 0;
    virtual void SetUpdateIsEnabled(bool value) = 0;
    // A composite format with the single placeholder {0}; the empty string is a valid value.
    virtual const std::string& UpdateRelativePathFormat() const = 0;
    virtual void SetUpdateRelativePathFormat(const std::string& value) = 0;
    // Set-once; empty fails for "value" with "Shouldn't be null or empty." (before "Already set.").
    virtual const std::string& BundleVersion() const = 0;
    virtual void SetBundleVersion(const std::string& value) = 0;
    virtual const std::string& ReadWritePath() const = 0;
    virtual void SetReadWritePath(const std::string& value) = 0;

    // True when the cached remote index does not match the advertised file and must be downloaded.
    virtual bool CheckNeedUpdate(const AssetIndexRemoteFileInfo& remoteIndexFileInfo) = 0;
    // Always false.
    virtual bool CheckNeedDownloadRemoteIndex(const AssetIndexRemoteFileInfo& remoteIndexFileInfo) = 0;

    virtual const std::string& InstallerPath() const = 0;
    virtual void SetInstallerPath(const std::string& value) = 0;
    virtual const std::string& RunningPlatform() const = 0;
    virtual void SetRunningPlatform(const std::string& value) = 0;
    // Set-once, bytes; negative fails for "value" with "Must be non-negative.".
    virtual int32_t UpdateSizeBeforeSavingReadWriteIndex() const = 0;
    virtual void SetUpdateSizeBeforeSavingReadWriteIndex(int32_t value) = 0;

    // Appends an absolute http or https URL (FormatException otherwise); no duplicate check.
    virtual void AddUpdateServerRootUrl(const std::string& updateServerRootUrl) = 0;
    // "Preparation already kicked off." unless preparation is idle.
    virtual void Prepare(const AssetModulePrepareCallbackSet& callbackSet, std::any context) = 0;
    // "Preparation not successfully done." unless preparation succeeded. The file info may be
    // null when updates are disabled.
    virtual void CheckUpdate(const AssetIndexRemoteFileInfo* remoteIndexFileInfo,
                             const UpdateCheckCallbackSet& callbackSet, std::any context) = 0;
    // Null before Init.
    virtual IResourceUpdater* ResourceUpdater() const = 0;

    // The group of the asset's bundle, -1 for an unknown asset. "Update checking not successfully
    // done." before a successful update check.
    virtual int32_t GetAssetResourceGroupId(const std::string& assetPath) = 0;
    // False before a successful update check.
    virtual bool IsLoadingAnyAsset() const = 0;
    // Asks the loader to release unreferenced bundles at its next tick; nothing before a
    // successful update check.
    virtual void RequestUnloadUnusedResources() = 0;

    // Set-once; null fails for "value". The engine-side task makers and bundle destroyer the
    // loader uses; read when a task starts or a bundle goes.
    virtual std::shared_ptr<ISimpleFactory<IAssetLoadingTaskImpl>> AssetLoadingTaskImplFactory() const = 0;
    virtual void SetAssetLoadingTaskImplFactory(
        std::shared_ptr<ISimpleFactory<IAssetLoadingTaskImpl>> value) = 0;
    virtual std::shared_ptr<ISimpleFactory<IResourceLoadingTaskImpl>> ResourceLoadingTaskImplFactory()
        const = 0;
    virtual void SetResourceLoadingTaskImplFactory(
        std::shared_ptr<ISimpleFactory<IResourceLoadingTaskImpl>> value) = 0;
    virtual std::shared_ptr<IObjectDestroyer<std::any>> ResourceDestroyer() const = 0;
    virtual void SetResourceDestroyer(std::shared_ptr<IObjectDestroyer<std::any>> value) = 0;

    // Loads and unloads; each fails with "Update checking not successfully done." before a
    // successful update check. A load returns its accessor at once; a cache that is already Ready
    // (or has failed) answers inside the call.
    virtual std::shared_ptr<IAssetAccessor> LoadAsset(const std::string& assetPath,
                                                      const LoadAssetCallbackSet& callbackSet,
                                                      std::any context) = 0;
    virtual std::shared_ptr<IAssetAccessor> LoadSprite(const std::string& assetPath,
                                                       const LoadAssetCallbackSet& callbackSet,
                                                       std::any context) = 0;
    virtual std::shared_ptr<IAssetAccessor> LoadMultiplySprite(const std::string& assetPath,
                                                               const LoadAssetCallbackSet& callbackSet,
                                                               std::any context) = 0;
    // A scene asset: its bundle and dependencies only; the accessor holds no object.
    virtual std::shared_ptr<IAssetAccessor> LoadSceneAsset(const std::string& sceneAssetPath,
                                                           const LoadAssetCallbackSet& callbackSet,
                                                           std::any context) = 0;
    // Queues the accessor for release at the next tick; each accessor is unloaded once.
    virtual void UnloadAsset(const std::shared_ptr<IAssetAccessor>& assetAccessor) = 0;
    // Snapshots of the loader's live caches by path; empty before Init.
    virtual std::map<std::string, AssetCacheQuery> GetAssetCacheQueries() const = 0;
    virtual std::map<std::string, ResourceCacheQuery> GetResourceCacheQueries() const = 0;

    // Set-once; null fails for "value". Where the module remembers its index copies.
    virtual std::shared_ptr<IPreferenceStore> PreferenceStore() const = 0;
    virtual void SetPreferenceStore(std::shared_ptr<IPreferenceStore> value) = 0;
    // The most bytes an unpacked index may have (256 MiB unless set); not positive fails for "value".
    virtual int64_t MaxUnpackedIndexSize() const = 0;
    virtual void SetMaxUnpackedIndexSize(int64_t value) = 0;
};

}  // namespace VEX::Kestrel::Core::Asset
