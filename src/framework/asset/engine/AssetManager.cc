// AssetManager: module creation from the scene values, the frame tick, and forwarding.
#include "kestrel/framework/asset/engine/AssetManager.h"

#include "kestrel/engine/assets/Resources.h"
#include "kestrel/engine/device/Application.h"
#include "kestrel/engine/object/Debug.h"
#include "kestrel/framework/asset/Url.h"
#include "kestrel/framework/asset/engine/AssetIndexForInstallerLoader.h"
#include "kestrel/framework/asset/engine/AssetLoadingTaskImplFactory.h"
#include "kestrel/framework/asset/engine/AssetPreferenceStore.h"
#include "kestrel/framework/asset/engine/ResourceDestroyer.h"
#include "kestrel/framework/asset/engine/ResourceLoadingTaskImplFactory.h"
#include "kestrel/framework/asset/engine/ResourcePlatform.h"
#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/TypeName.h"
#include "kestrel/framework/core/engine/Utility.Time.h"

namespace VEX::Kestrel::Engine::Asset
{

// Builds the asset module from the component's scene values and stands between the engine and that
// module. Awake configures the module and stores it last; Update then ticks it each frame, and
// most other methods forward their arguments to it. Calls that need the module go through
// ModuleOrThrow, so using them before Awake has finished raises an error. The download and
// reference pool modules are not set in Awake and come in through their setters.
void AssetManager::Awake()
{
    ComponentEx::Awake();
    // Kept in a local until every setting has succeeded. If one throws, such as a refused folder,
    // m_Module stays null and no half-configured module can be reached.
    auto module = std::make_unique<Core::Asset::AssetModule>();
    module->SetUpdateIsEnabled(m_UpdateIsEnabled);
    module->SetDownloadRetryCount(m_DownloadRetryCount);
    module->SetConcurrentAssetLoaderCount(m_ConcurrentAssetLoaderCount);
    module->SetConcurrentResourceLoaderCount(m_ConcurrentResourceLoaderCount);
    module->SetAssetCachePoolCapacity(m_AssetCachePoolCapcity);
    module->SetResourceCachePoolCapacity(m_ResourceCachePoolCapacity);
    module->SetAssetAccessorPoolCapacity(m_AssetAccessorPoolCapacity);
    // The module creates its loading tasks and destroys resources through these objects, which
    // keeps engine types out of the core module.
    module->SetAssetLoadingTaskImplFactory(std::make_shared<AssetLoadingTaskImplFactory>());
    module->SetResourceLoadingTaskImplFactory(std::make_shared<ResourceLoadingTaskImplFactory>());
    module->SetResourceDestroyer(std::make_shared<ResourceDestroyer>());
    module->SetUpdateRelativePathFormat(m_UpdateRelativePathFormat);
    // Both folders are joined with the same check: the relative part may not climb out.
    module->SetReadWritePath(Core::Asset::AssetModule::JoinReadWritePath(
        ::Engine::Application::persistentDataPath(), m_ReadWriteRelativePath));
    module->SetInstallerPath(Core::Asset::AssetModule::JoinReadWritePath(
        ::Engine::Application::streamingAssetsPath(), m_InstallerRelativePath));
    // The loader runs its coroutines on this component, so installer index loads need this manager
    // to be active and enabled.
    module->SetIndexForInstallerLoader(std::make_shared<AssetIndexForInstallerLoader>(this));
    module->SetReleaseResourceInterval(m_ReleaseResourceInterval);
    module->SetUpdateSizeBeforeSavingReadWriteIndex(m_UpdateSizeBeforeSavingReadWriteIndex);
    module->SetPreferenceStore(std::make_shared<AssetPreferenceStore>());
    // The editor flag goes in beside the platform name, and the module receives only the resulting
    // name as text.
    const ResourcePlatform platform =
        ResourcePlatformOf(::Engine::Application::platformName(), ::Engine::Application::isEditor());
    module->SetRunningPlatform(ResourcePlatformName(platform));
    // From here on ModuleOrThrow succeeds.
    m_Module = std::move(module);
}

void AssetManager::Update()
{
    // The time is taken once per frame and handed down, so the module works through the whole tick
    // with one value.
    ModuleOrThrow().Update(Utility::Time::GetTimeStruct());
}

// The one null check for the forwarding methods. It is const yet returns a mutable module, because
// constness does not pass through the owning pointer; const getters can use it too.
Core::Asset::AssetModule& AssetManager::ModuleOrThrow() const
{
    // Reachable before the creation hook (or when it failed).
    if (!m_Module)
    {
        throw Core::InvalidOperationException("The asset manager has no module.");
    }
    return *m_Module;
}

Core::IDownloadModule* AssetManager::DownloadModule() const
{
    return ModuleOrThrow().DownloadModule();
}

// Takes a plain pointer and passes it on; this class neither stores nor deletes it.
void AssetManager::SetDownloadModule(Core::IDownloadModule* value)
{
    ModuleOrThrow().SetDownloadModule(value);
}

Core::IRefPoolModule* AssetManager::RefPoolModule() const
{
    return ModuleOrThrow().RefPoolModule();
}

void AssetManager::SetRefPoolModule(Core::IRefPoolModule* value)
{
    ModuleOrThrow().SetRefPoolModule(value);
}

Core::Asset::IResourceUpdater* AssetManager::ResourceUpdater() const
{
    return ModuleOrThrow().ResourceUpdater();
}

// Translates the manager's callback set into the module's own type. The module always gets two
// filled callbacks, and the wrappers check whether the caller supplied one.
void AssetManager::Prepare(const AssetManagerPrepareCallbackSet& callbackSet, std::any context)
{
    Core::Asset::AssetModulePrepareCallbackSet moduleCallbacks;
    // Captures the set by value, as the report may come after Prepare has returned and the
    // caller's set is gone.
    moduleCallbacks.OnSuccess = [callbackSet](const std::any& ctx)
    {
        if (callbackSet.OnSuccess)
        {
            callbackSet.OnSuccess(ctx);
        }
    };
    // With no OnFailure in the caller's set, the message ends here and nothing is raised.
    moduleCallbacks.OnFailure = [callbackSet](const std::string& errorMessage, const std::any& ctx)
    {
        if (callbackSet.OnFailure)
        {
            callbackSet.OnFailure(errorMessage, ctx);
        }
    };
    ModuleOrThrow().Prepare(moduleCallbacks, std::move(context));
}

void AssetManager::CheckUpdate(const Core::Asset::AssetIndexRemoteFileInfo* remoteIndexFileInfo,
                               const Core::Asset::UpdateCheckCallbackSet& callbackSet, std::any context)
{
    // Unlike in Prepare, the set goes through unwrapped, so the module itself sees which callbacks
    // are empty. The pointer is passed on without a null check.
    ModuleOrThrow().CheckUpdate(remoteIndexFileInfo, callbackSet, std::move(context));
}

std::shared_ptr<Core::Asset::IAssetAccessor> AssetManager::LoadAsset(
    const std::string& assetPath, const Core::Asset::LoadAssetCallbackSet& callbackSet, std::any context)
{
    // The callbacks report the outcome, while the returned accessor is what UnloadAsset takes
    // later. The context is moved, so the caller's copy is the only one left outside the module.
    return ModuleOrThrow().LoadAsset(assetPath, callbackSet, std::move(context));
}

std::shared_ptr<Core::Asset::IAssetAccessor> AssetManager::LoadSprite(
    const std::string& assetPath, const Core::Asset::LoadAssetCallbackSet& callbackSet, std::any context)
{
    return ModuleOrThrow().LoadSprite(assetPath, callbackSet, std::move(context));
}

std::shared_ptr<Core::Asset::IAssetAccessor> AssetManager::LoadMultiplySprite(
    const std::string& assetPath, const Core::Asset::LoadAssetCallbackSet& callbackSet, std::any context)
{
    return ModuleOrThrow().LoadMultiplySprite(assetPath, callbackSet, std::move(context));
}

std::shared_ptr<Core::Asset::IAssetAccessor> AssetManager::LoadSceneAsset(
    const std::string& sceneAssetPath, const Core::Asset::LoadAssetCallbackSet& callbackSet, std::any context)
{
    return ModuleOrThrow().LoadSceneAsset(sceneAssetPath, callbackSet, std::move(context));
}

void AssetManager::UnloadAsset(const std::shared_ptr<Core::Asset::IAssetAccessor>& assetAccessor)
{
    ModuleOrThrow().UnloadAsset(assetAccessor);
}

int32_t AssetManager::GetAssetResourceGroupId(const std::string& assetPath)
{
    return ModuleOrThrow().GetAssetResourceGroupId(assetPath);
}

bool AssetManager::IsLoadingAnyAsset() const
{
    // Answers false without a module instead of throwing, so it can be polled before Awake.
    return m_Module && m_Module->IsLoadingAnyAsset();
}

void AssetManager::RequestUnloadUnusedAssetBundles()
{
    // A missing module is logged and the request dropped, where most other calls here would throw.
    if (!m_Module)
    {
        ::Engine::Debug::LogError(
            std::string("RequestUnloadUnusedAssetBundles Module is null ... isEditor: ") +
            (::Engine::Application::isEditor() ? "True" : "False"));
        return;
    }
    // Only asks the module to unload; when the bundles go is the module's decision.
    m_Module->RequestUnloadUnusedResources();
}

// Calls the engine's own cleanup and bypasses the module, so it works even when none exists.
// Bundles held by the module are the concern of RequestUnloadUnusedAssetBundles.
void AssetManager::UnloadUnusedAssets()
{
    ::Engine::Resources::UnloadUnusedAssets();
}

std::map<std::string, Core::Asset::AssetCacheQuery> AssetManager::GetAssetCacheQueries() const
{
    // Returned by value, so the caller may keep or change the map without touching the manager.
    return ModuleOrThrow().GetAssetCacheQueries();
}

std::map<std::string, Core::Asset::ResourceCacheQuery> AssetManager::GetResourceCacheQueries() const
{
    return ModuleOrThrow().GetResourceCacheQueries();
}

// A separate step from Awake, which only creates and configures the module. This leaves room to
// set the download and reference pool modules in between.
void AssetManager::Init()
{
    ModuleOrThrow().Init();
}

// Shuts the module down but keeps the object, so later calls still reach it instead of failing in
// ModuleOrThrow.
void AssetManager::ShutDown()
{
    ModuleOrThrow().ShutDown();
}

bool AssetManager::CheckNeedUpdate(const Core::Asset::AssetIndexRemoteFileInfo& remoteIndexFileInfo)
{
    return ModuleOrThrow().CheckNeedUpdate(remoteIndexFileInfo);
}

// Hands the scene's server roots to the module in list order. Nothing is cleared first, so a
// second call passes the same roots again, and an empty list adds none.
void AssetManager::UpdateUrl()
{
    Core::Asset::AssetModule& module = ModuleOrThrow();
    for (const std::string& root : m_UpdateServerRootUrls)
    {
        module.AddUpdateServerRootUrl(root);
    }
}

// Adds each root with debugUrl appended as a path, leaving the stored roots unchanged. A root
// ending in "/" and a debugUrl of "/test" still meet in a single slash. It adds to whatever roots
// the module already has, so calling UpdateUrl as well passes both the plain and the extended
// ones.
void AssetManager::UpdateDebugUrl(const std::string& debugUrl)
{
    // Fetched before the loop, so a missing module is reported even when the list is empty.
    Core::Asset::AssetModule& module = ModuleOrThrow();
    for (const std::string& root : m_UpdateServerRootUrls)
    {
        module.AddUpdateServerRootUrl(Core::Asset::Url::JoinPath(root, debugUrl));
    }
}

}  // namespace VEX::Kestrel::Engine::Asset
