// AssetModule: the engine-free module that keeps the game's content current and loads it.
#pragma once

#include <any>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kestrel/framework/asset/AssetIndexForInstaller.h"
#include "kestrel/framework/asset/AssetIndexForReadWrite.h"
#include "kestrel/framework/asset/AssetIndexForRemote.h"
#include "kestrel/framework/asset/IAssetModule.h"
#include "kestrel/framework/asset/ResourceGroupUpdateSummary.h"
#include "kestrel/framework/asset/Url.h"
#include "kestrel/framework/core/AtomicFileWriter.h"
#include "kestrel/framework/core/BaseModule.h"
#include "kestrel/framework/core/SetOnce.h"

namespace VEX::Kestrel::Core
{
class Stream;
}

namespace VEX::Kestrel::Core::Asset
{

// Owns the installer, remote and read-write indexes, the update-server roots and the per-group
// update summaries; Init makes the four workers that do the work: Preparer, UpdateChecker,
// Updater and Loader. Main thread only; nothing is locked.
class AssetModule : public BaseModule, public IAssetModule
{
public:
    class Preparer;
    class UpdateChecker;
    class Updater;
    class Loader;

    // Called before each load-success report with the empty string and the loaded object.
    using OnPostprocessAssetHandler =
        std::function<void(const std::string& assetPath, const std::any& assetObject)>;
    // Reports a failure: the error and a message format whose {0} takes the error's description.
    using FailFunc = std::function<void(std::exception_ptr error, const std::string& format)>;
    using ResourceGroupUpdateSummaryMap = std::map<int32_t, std::shared_ptr<ResourceGroupUpdateSummary>>;

    static constexpr int64_t DefaultMaxUnpackedIndexSize = int64_t{256} * 1024 * 1024;
    inline static const std::string LocalIndexPreferenceKey = "__local_index";
    inline static const std::string RemoteIndexPreferenceKey = "__remote_index";
    // {0}: the CRC-32 of the compressed index file, unsigned decimal.
    inline static const std::string LocalIndexCopyFileNameFormat = "local_index.dat_{0}";
    inline static const std::string RemoteIndexCopyFileNameFormat = "remote_index.dat_{0}";

    // Makes the empty root list, indexes and summary map; gives no setting a value.
    AssetModule();
    ~AssetModule() override;

    AssetModule(const AssetModule&) = delete;
    AssetModule& operator=(const AssetModule&) = delete;

    // Copied by the loader when Init makes it; attach handlers before Init.
    OnPostprocessAssetHandler OnPostprocessAsset;
    // Group id to its update summary; filled by the update check, worked off by the updater.
    ResourceGroupUpdateSummaryMap ResourceGroupUpdateSummaries;

    // Makes the workers; the loader reads RefPoolModule, the two loader counts, the three pool
    // capacities and OnPostprocessAsset, so a missing one fails "Not set." and leaves the module
    // uninitialised.
    void Init() override;
    // The state check, then the loader's tick.
    void Update(TimeStruct timeStruct) override;

    IDownloadModule* DownloadModule() const override;
    void SetDownloadModule(IDownloadModule* value) override;
    IRefPoolModule* RefPoolModule() const override;
    void SetRefPoolModule(IRefPoolModule* value) override;
    int32_t ConcurrentAssetLoaderCount() const override;
    void SetConcurrentAssetLoaderCount(int32_t value) override;
    int32_t ConcurrentResourceLoaderCount() const override;
    void SetConcurrentResourceLoaderCount(int32_t value) override;
    int32_t AssetCachePoolCapacity() const override;
    void SetAssetCachePoolCapacity(int32_t value) override;
    int32_t ResourceCachePoolCapacity() const override;
    void SetResourceCachePoolCapacity(int32_t value) override;
    int32_t AssetAccessorPoolCapacity() const override;
    void SetAssetAccessorPoolCapacity(int32_t value) override;
    int32_t DownloadRetryCount() const override;
    void SetDownloadRetryCount(int32_t value) override;
    float ReleaseResourceInterval() const override { return m_ReleaseResourceInterval; }
    void SetReleaseResourceInterval(float value) override { m_ReleaseResourceInterval = value; }
    std::shared_ptr<IAssetIndexForInstallerLoader> IndexForInstallerLoader() const override;
    void SetIndexForInstallerLoader(std::shared_ptr<IAssetIndexForInstallerLoader> value) override;
    bool UpdateIsEnabled() const override;
    void SetUpdateIsEnabled(bool value) override;
    const std::string& UpdateRelativePathFormat() const override;
    void SetUpdateRelativePathFormat(const std::string& value) override;
    const std::string& BundleVersion() const override;
    void SetBundleVersion(const std::string& value) override;
    const std::string& ReadWritePath() const override;
    void SetReadWritePath(const std::string& value) override;
    bool CheckNeedUpdate(const AssetIndexRemoteFileInfo& remoteIndexFileInfo) override;
    bool CheckNeedDownloadRemoteIndex(const AssetIndexRemoteFileInfo& remoteIndexFileInfo) override;
    const std::string& InstallerPath() const override;
    void SetInstallerPath(const std::string& value) override;
    const std::string& RunningPlatform() const override;
    void SetRunningPlatform(const std::string& value) override;
    int32_t UpdateSizeBeforeSavingReadWriteIndex() const override;
    void SetUpdateSizeBeforeSavingReadWriteIndex(int32_t value) override;
    void AddUpdateServerRootUrl(const std::string& updateServerRootUrl) override;
    void Prepare(const AssetModulePrepareCallbackSet& callbackSet, std::any context) override;
    void CheckUpdate(const AssetIndexRemoteFileInfo* remoteIndexFileInfo,
                     const UpdateCheckCallbackSet& callbackSet, std::any context) override;
    IResourceUpdater* ResourceUpdater() const override;
    int32_t GetAssetResourceGroupId(const std::string& assetPath) override;
    bool IsLoadingAnyAsset() const override;
    void RequestUnloadUnusedResources() override;
    std::shared_ptr<ISimpleFactory<IAssetLoadingTaskImpl>> AssetLoadingTaskImplFactory() const override;
    void SetAssetLoadingTaskImplFactory(
        std::shared_ptr<ISimpleFactory<IAssetLoadingTaskImpl>> value) override;
    std::shared_ptr<ISimpleFactory<IResourceLoadingTaskImpl>> ResourceLoadingTaskImplFactory() const override;
    void SetResourceLoadingTaskImplFactory(
        std::shared_ptr<ISimpleFactory<IResourceLoadingTaskImpl>> value) override;
    std::shared_ptr<IObjectDestroyer<std::any>> ResourceDestroyer() const override;
    void SetResourceDestroyer(std::shared_ptr<IObjectDestroyer<std::any>> value) override;
    std::shared_ptr<IAssetAccessor> LoadAsset(const std::string& assetPath,
                                              const LoadAssetCallbackSet& callbackSet,
                                              std::any context) override;
    std::shared_ptr<IAssetAccessor> LoadSprite(const std::string& assetPath,
                                               const LoadAssetCallbackSet& callbackSet,
                                               std::any context) override;
    std::shared_ptr<IAssetAccessor> LoadMultiplySprite(const std::string& assetPath,
                                                       const LoadAssetCallbackSet& callbackSet,
                                                       std::any context) override;
    std::shared_ptr<IAssetAccessor> LoadSceneAsset(const std::string& sceneAssetPath,
                                                   const LoadAssetCallbackSet& callbackSet,
                                                   std::any context) override;
    void UnloadAsset(const std::shared_ptr<IAssetAccessor>& assetAccessor) override;
    std::map<std::string, AssetCacheQuery> GetAssetCacheQueries() const override;
    std::map<std::string, ResourceCacheQuery> GetResourceCacheQueries() const override;
    std::shared_ptr<IPreferenceStore> PreferenceStore() const override;
    void SetPreferenceStore(std::shared_ptr<IPreferenceStore> value) override;
    int64_t MaxUnpackedIndexSize() const override { return m_MaxUnpackedIndexSize; }
    void SetMaxUnpackedIndexSize(int64_t value) override;

    // Derived on first read from the folders above, then kept.
    const std::string& InstallerIndexPath() const;
    const std::string& ReadWriteIndexPath() const;
    const std::string& CachedRemoteIndexPath() const;
    // The roots in the order added; rewritten once by the first update check.
    const std::vector<Url>& UpdateServerRootUrls() const { return m_UpdateServerRootUrls; }

    const AssetIndexForInstaller& InstallerIndex() const { return m_InstallerIndex; }
    const AssetIndexForRemote& RemoteIndex() const { return m_RemoteIndex; }
    const AssetIndexForReadWrite& ReadWriteIndex() const { return m_ReadWriteIndex; }

    // The workers; null before Init.
    Preparer* GetPreparer() const { return m_Preparer.get(); }
    UpdateChecker* GetUpdateChecker() const { return m_UpdateChecker.get(); }
    Updater* GetUpdater() const { return m_Updater.get(); }
    Loader* GetLoader() const { return m_Loader.get(); }

    // Writes the read-write index (no compression) with the durable AtomicFileWriter, so a crash
    // leaves the old index or the new one; makes the folder when missing. Nothing is written when
    // the file already holds exactly the index's bytes.
    void SaveReadWriteIndex();
    // The sync of the index writes (Utility::IO::SyncToDisk); tests replace it to watch or fail it.
    void SetSyncToDisk(AtomicFileWriter::SyncFunc value) { m_SyncToDisk = std::move(value); }
    // SaveReadWriteIndex; on any error calls failFunc with "Cannot write to read-write index
    // file. Inner exception is '{0}'." and returns false.
    bool TrySaveReadWriteIndexOrFail(const FailFunc& failFunc);
    // Deletes what the asset system owns in the read-write folder: resource files (".dat") and
    // their download and write temps anywhere below it, the read-write index, the cached remote
    // index and the unpacked index copies; then the folders that this left empty. Any other file
    // stays, as does the folder itself. Failures are IOException.
    void CleanUpReadWritePath();
    // CleanUpReadWritePath; on an I/O error calls failFunc with "Cannot clean up read-write path.
    // Inner exception is '{0}'." and returns false. Other errors propagate.
    bool TryCleanUpReadWritePathOrFail(const FailFunc& failFunc);

    // The error's type, message and inner errors, as failure messages quote them.
    static std::string ErrorDescription(std::exception_ptr error);
    // The read-write folder from the persistent-data folder and a configured relative path (empty
    // for the folder itself). A path that is absolute, holds a backslash or NUL, or climbs out of
    // the folder fails with ArgumentException for "relativePath".
    static std::string JoinReadWritePath(const std::string& persistentDataPath,
                                         const std::string& relativePath);

private:
    // The folder joined with a file name, the platform's way.
    static std::string JoinPath(const std::string& folder, const std::string& name);
    // The device file of a resource.
    std::string ResourceFilePath(const std::string& resourcePath) const;
    // A file on the update server: the text of root URL rootUrlIndex followed by fileName.
    std::string UpdateServerFileUrl(size_t rootUrlIndex, const std::string& fileName) const;
    // "Not initialized." before Init.
    UpdateChecker& UpdateCheckerOrThrow() const;
    // Whether the update check has succeeded (false before Init).
    bool UpdateCheckSucceeded() const;
    // The download module's temp extension, or none when it cannot tell.
    std::optional<std::string> DownloadTempExtension() const;
    // Deletes the file when it exists, then the folders up to the read-write folder it leaves empty.
    void DeleteOwnedFile(const std::string& path) const;
    // Whether path names a copy of fileNameFormat's pattern directly in the read-write folder.
    bool IsIndexCopyPath(const std::string& path, const std::string& fileNameFormat) const;
    // The unpacked copy of a compressed index: made from compressed (read from its position) when
    // no file of its name exists, then remembered under preferenceKey, deleting the copy the key
    // named before. Returns the copy's path.
    std::string EnsureIndexCopy(Stream& compressed, uint32_t crc32, const std::string& fileNameFormat,
                                const std::string& preferenceKey);
    // Reads an index file into index; after a failure the index is cleared.
    static void ReadIndexFile(AssetIndexBase& index, const std::string& path);
    // Writes a file durably through the AtomicFileWriter, making its folder when missing.
    void WriteFileAtomically(const std::string& path, const std::function<void(Stream&)>& write) const;

    SetOnce<IDownloadModule*> m_DownloadModule;
    SetOnce<IRefPoolModule*> m_RefPoolModule;
    SetOnce<int32_t> m_ConcurrentAssetLoaderCount;
    SetOnce<int32_t> m_ConcurrentResourceLoaderCount;
    SetOnce<int32_t> m_AssetCachePoolCapacity;
    SetOnce<int32_t> m_ResourceCachePoolCapacity;
    SetOnce<int32_t> m_AssetAccessorPoolCapacity;
    SetOnce<int32_t> m_DownloadRetryCount;
    SetOnce<bool> m_UpdateIsEnabled;
    SetOnce<std::string> m_UpdateRelativePathFormat;
    SetOnce<std::string> m_BundleVersion;
    SetOnce<std::string> m_ReadWritePath;
    SetOnce<std::string> m_InstallerPath;
    SetOnce<std::string> m_RunningPlatform;
    mutable std::optional<std::string> m_InstallerIndexPath;
    mutable std::optional<std::string> m_ReadWriteIndexPath;
    mutable std::optional<std::string> m_CachedRemoteIndexPath;
    std::vector<Url> m_UpdateServerRootUrls;
    SetOnce<int32_t> m_UpdateSizeBeforeSavingReadWriteIndex;
    SetOnce<std::shared_ptr<IAssetIndexForInstallerLoader>> m_AssetIndexForInstallerLoader;
    SetOnce<std::shared_ptr<IPreferenceStore>> m_PreferenceStore;
    SetOnce<std::shared_ptr<ISimpleFactory<IAssetLoadingTaskImpl>>> m_AssetLoadingTaskImplFactory;
    SetOnce<std::shared_ptr<ISimpleFactory<IResourceLoadingTaskImpl>>> m_ResourceLoadingTaskImplFactory;
    SetOnce<std::shared_ptr<IObjectDestroyer<std::any>>> m_ResourceDestroyer;
    int64_t m_MaxUnpackedIndexSize = DefaultMaxUnpackedIndexSize;
    float m_ReleaseResourceInterval = 0;
    AssetIndexForInstaller m_InstallerIndex;
    AssetIndexForReadWrite m_ReadWriteIndex;
    AssetIndexForRemote m_RemoteIndex;
    std::unique_ptr<Preparer> m_Preparer;
    std::unique_ptr<UpdateChecker> m_UpdateChecker;
    std::unique_ptr<Updater> m_Updater;
    std::unique_ptr<Loader> m_Loader;
    AtomicFileWriter::SyncFunc m_SyncToDisk;
};

}  // namespace VEX::Kestrel::Core::Asset
