// AssetManager: the scene component that makes, configures and ticks the asset module and
// forwards the asset API to it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "kestrel/framework/asset/AssetModule.h"
#include "kestrel/framework/asset/engine/IAssetManager.h"
#include "kestrel/framework/core/engine/ComponentEx.h"

namespace VEX::Kestrel::Engine::Asset
{

// When the component is created it makes its AssetModule and copies the scene settings below into
// it, with the engine-side loading tasks, bundle destroyer, installer-index loader, preference
// store and running platform ("Unsupported runtime platform '{0}'." elsewhere, the editor
// included). The composition root then hands it the download and pool modules and calls Init.
// Ticks the module every frame. Registered for scene files as "VEX.Kestrel.Engine.Asset.AssetManager".
class AssetManager : public ComponentEx, public IAssetManager
{
public:
    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<ComponentEx>();
        d.Field("m_EditorMode", &AssetManager::m_EditorMode);
        d.Field("m_UpdateIsEnabled", &AssetManager::m_UpdateIsEnabled);
        d.Field("m_DownloadRetryCount", &AssetManager::m_DownloadRetryCount);
        d.Field("m_ConcurrentAssetLoaderCount", &AssetManager::m_ConcurrentAssetLoaderCount);
        d.Field("m_ConcurrentResourceLoaderCount", &AssetManager::m_ConcurrentResourceLoaderCount);
        d.Field("m_AssetCachePoolCapcity", &AssetManager::m_AssetCachePoolCapcity);
        d.Field("m_ResourceCachePoolCapacity", &AssetManager::m_ResourceCachePoolCapacity);
        d.Field("m_AssetAccessorPoolCapacity", &AssetManager::m_AssetAccessorPoolCapacity);
        d.Field("m_UpdateRelativePathFormat", &AssetManager::m_UpdateRelativePathFormat);
        d.Field("m_ReadWriteRelativePath", &AssetManager::m_ReadWriteRelativePath);
        d.Field("m_InstallerRelativePath", &AssetManager::m_InstallerRelativePath);
        d.Field("m_UpdateServerRootUrls", &AssetManager::m_UpdateServerRootUrls);
        d.Field("m_ReleaseResourceInterval", &AssetManager::m_ReleaseResourceInterval);
        d.Field("m_UpdateSizeBeforeSavingReadWriteIndex",
                &AssetManager::m_UpdateSizeBeforeSavingReadWriteIndex);
    }

    // Scene settings, with the values used when the scene sets none.
    bool m_EditorMode = false;  // not consulted: EditorMode is always false
    bool m_UpdateIsEnabled = true;
    int m_DownloadRetryCount = 2;
    int m_ConcurrentAssetLoaderCount = 16;
    int m_ConcurrentResourceLoaderCount = 4;
    int m_AssetCachePoolCapcity = 1024;
    int m_ResourceCachePoolCapacity = 128;
    int m_AssetAccessorPoolCapacity = 1024;
    // {0} receives the platform name, "/" and the bundle version.
    std::string m_UpdateRelativePathFormat = "{0}/";
    // Under the persistent data folder and the app package's folder; empty for the folder itself.
    std::string m_ReadWriteRelativePath;
    std::string m_InstallerRelativePath;
    std::vector<std::string> m_UpdateServerRootUrls;
    float m_ReleaseResourceInterval = 3;
    int m_UpdateSizeBeforeSavingReadWriteIndex = 1048576;

    Core::Asset::IAssetModule* Module() const override { return m_Module.get(); }
    Core::IDownloadModule* DownloadModule() const override;
    void SetDownloadModule(Core::IDownloadModule* value) override;
    Core::IRefPoolModule* RefPoolModule() const override;
    void SetRefPoolModule(Core::IRefPoolModule* value) override;
    Core::Asset::IResourceUpdater* ResourceUpdater() const override;
    void Prepare(const AssetManagerPrepareCallbackSet& callbackSet, std::any context) override;
    void CheckUpdate(const Core::Asset::AssetIndexRemoteFileInfo* remoteIndexFileInfo,
                     const Core::Asset::UpdateCheckCallbackSet& callbackSet, std::any context) override;
    std::shared_ptr<Core::Asset::IAssetAccessor> LoadAsset(
        const std::string& assetPath, const Core::Asset::LoadAssetCallbackSet& callbackSet,
        std::any context) override;
    std::shared_ptr<Core::Asset::IAssetAccessor> LoadSprite(
        const std::string& assetPath, const Core::Asset::LoadAssetCallbackSet& callbackSet,
        std::any context) override;
    std::shared_ptr<Core::Asset::IAssetAccessor> LoadMultiplySprite(
        const std::string& assetPath, const Core::Asset::LoadAssetCallbackSet& callbackSet,
        std::any context) override;
    std::shared_ptr<Core::Asset::IAssetAccessor> LoadSceneAsset(
        const std::string& sceneAssetPath, const Core::Asset::LoadAssetCallbackSet& callbackSet,
        std::any context) override;
    void UnloadAsset(const std::shared_ptr<Core::Asset::IAssetAccessor>& assetAccessor) override;
    int32_t GetAssetResourceGroupId(const std::string& assetPath) override;
    bool IsLoadingAnyAsset() const override;
    void RequestUnloadUnusedAssetBundles() override;
    void UnloadUnusedAssets() override;
    bool EditorMode() const override { return false; }
    std::map<std::string, Core::Asset::AssetCacheQuery> GetAssetCacheQueries() const override;
    std::map<std::string, Core::Asset::ResourceCacheQuery> GetResourceCacheQueries() const override;
    void Init() override;
    void ShutDown() override;

    // Whether the cached remote index must be fetched again.
    bool CheckNeedUpdate(const Core::Asset::AssetIndexRemoteFileInfo& remoteIndexFileInfo);
    // Gives the module every scene root URL, in order.
    void UpdateUrl();
    // Gives the module every scene root URL followed by "/" and debugUrl, in order.
    void UpdateDebugUrl(const std::string& debugUrl);

protected:
    void Awake() override;
    void Update() override;

private:
    Core::Asset::AssetModule& ModuleOrThrow() const;

    std::unique_ptr<Core::Asset::AssetModule> m_Module;
};

}  // namespace VEX::Kestrel::Engine::Asset
