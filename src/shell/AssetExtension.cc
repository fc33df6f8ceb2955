// AssetExtension: forwarding to the asset manager and asset-id lookups in "asset_conf".
#include "kestrel/shell/AssetExtension.h"

#include "kestrel/engine/device/Application.h"
#include "kestrel/framework/asset/engine/IAssetManager.h"
#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/Utility.Text.h"
#include "kestrel/proto/rawdata/asset_conf.pb.h"

namespace KTOV_Lumen::Slot
{

namespace
{

namespace Core = VEX::Kestrel::Core;
using Core::Asset::LoadAssetCallbackSet;

// Puts one interface in front of the asset manager, which is held as a raw pointer and so must
// outlive this object. The loads pack their two handlers with Callbacks and hand them to the
// manager. Calls by asset id first go through FindPath, which needs the asset table to be set, and
// then continue as the path overloads. The group update calls go through Updater, which turns a
// missing updater into an exception.
LoadAssetCallbackSet Callbacks(AssetExtension::OnLoadAssetSuccess onSuccess,
                               AssetExtension::OnLoadAssetFailure onFailure)
{
    LoadAssetCallbackSet callbacks;
    callbacks.OnSuccess = std::move(onSuccess);
    callbacks.OnFailure = std::move(onFailure);
    return callbacks;
}

}  // namespace

AssetExtension::AssetExtension(VEX::Kestrel::Engine::Asset::IAssetManager* assetManager)
    : assetManager(assetManager)
{
    // The bare name here is the parameter, which hides the member of the same name. Throwing from
    // the constructor means no instance exists with a null manager, so the other methods use the
    // pointer unchecked.
    if (assetManager == nullptr)
    {
        throw Core::ArgumentNullException("assetManager");
    }
}

AssetExtension::AssetAccessorPtr AssetExtension::LoadAsset(const std::string& path,
                                                           OnLoadAssetSuccess onSuccess,
                                                           OnLoadAssetFailure onFailure, std::any context)
{
    return assetManager->LoadAsset(path, Callbacks(std::move(onSuccess), std::move(onFailure)),
                                   std::move(context));
}

// An unknown id throws before the manager is reached, so neither callback runs for it: id 7
// without a record gives "Cannot find asset with ID '7'."
AssetExtension::AssetAccessorPtr AssetExtension::LoadAsset(int32_t assetId, OnLoadAssetSuccess onSuccess,
                                                           OnLoadAssetFailure onFailure, std::any context)
{
    const std::string* path = FindPath(assetId);
    if (path == nullptr)
    {
        throw Core::ArgumentException(
            Core::Utility::Text::Format("Cannot find asset with ID '{0}'.", assetId), "assetId");
    }
    // Copied: a callback that runs inside the load may merge into the table.
    const std::string assetPath = *path;
    // The string argument selects the path overload, so both forms of the call share one route to
    // the manager.
    return LoadAsset(assetPath, std::move(onSuccess), std::move(onFailure), std::move(context));
}

AssetExtension::AssetAccessorPtr AssetExtension::LoadSprite(const std::string& path,
                                                            OnLoadAssetSuccess onSuccess,
                                                            OnLoadAssetFailure onFailure, std::any context)
{
    return assetManager->LoadSprite(path, Callbacks(std::move(onSuccess), std::move(onFailure)),
                                    std::move(context));
}

AssetExtension::AssetAccessorPtr AssetExtension::LoadMultiplySprite(const std::string& path,
                                                                    OnLoadAssetSuccess onSuccess,
                                                                    OnLoadAssetFailure onFailure,
                                                                    std::any context)
{
    return assetManager->LoadMultiplySprite(path, Callbacks(std::move(onSuccess), std::move(onFailure)),
                                            std::move(context));
}

AssetExtension::AssetAccessorPtr AssetExtension::LoadSceneAsset(const std::string& path,
                                                                OnLoadAssetSuccess onSuccess,
                                                                OnLoadAssetFailure onFailure,
                                                                std::any context)
{
    return assetManager->LoadSceneAsset(path, Callbacks(std::move(onSuccess), std::move(onFailure)),
                                        std::move(context));
}

void AssetExtension::UnloadAsset(const AssetAccessorPtr& assetAccessor)
{
    assetManager->UnloadAsset(assetAccessor);
}

void AssetExtension::RequestUnloadUnusedAssetBundles()
{
    assetManager->RequestUnloadUnusedAssetBundles();
}

void AssetExtension::UnloadUnusedAssets()
{
    assetManager->UnloadUnusedAssets();
}

int32_t AssetExtension::GetAssetResourceGroupId(const std::string& path)
{
    return assetManager->GetAssetResourceGroupId(path);
}

// Unlike LoadAsset, an unknown id is an ordinary answer here and does not throw; a table that is
// not set still does, from FindPath.
int32_t AssetExtension::GetAssetResourceGroupId(int32_t assetId)
{
    const std::string* path = FindPath(assetId);
    if (path == nullptr)
    {
        return -1;
    }
    // No copy is made, so the reference points into the table's own record and holds only while
    // that record stays unchanged.
    return GetAssetResourceGroupId(*path);
}

bool AssetExtension::CheckAssetExist(const std::string& path)
{
    // Group 0 counts as existing; only a negative id, such as the -1 for an unlisted path, means
    // absent. Nothing is loaded to find out.
    return GetAssetResourceGroupId(path) >= 0;
}

Core::Asset::IResourceUpdater* AssetExtension::ResourceUpdater() const
{
    // May be null, and is passed on as it is; the three update methods below use Updater()
    // instead, which throws in that case.
    return assetManager->ResourceUpdater();
}

void AssetExtension::StartUpdatingResourceGroup(int32_t groupId,
                                                Core::Asset::OnUpdateAllResourcesSuccess onAllSuccess,
                                                Core::Asset::OnUpdateAllResourcesFailure onAllFailure,
                                                Core::Asset::OnUpdateResourceSuccess onSingleSuccess,
                                                Core::Asset::OnUpdateResourceFailure onSingleFailure,
                                                Core::Asset::OnUpdateResourceProgress onSingleProgress)
{
    Core::Asset::ResourceGroupUpdateCallbackSet callbacks;
    callbacks.OnAllSuccess = std::move(onAllSuccess);
    callbacks.OnAllFailure = std::move(onAllFailure);
    callbacks.OnSingleSuccess = std::move(onSingleSuccess);
    callbacks.OnSingleFailure = std::move(onSingleFailure);
    callbacks.OnSingleProgress = std::move(onSingleProgress);
    // Updater() throws InvalidOperationException when there is no updater, so in that case no
    // update starts and none of the five callbacks is called from here.
    Updater().StartUpdatingResourceGroup(groupId, callbacks, std::any());
}

bool AssetExtension::StopUpdatingResourceGroup(int32_t groupId)
{
    return Updater().StopUpdatingResourceGroup(groupId);
}

void AssetExtension::StopAllUpdatingResourceGroups()
{
    Updater().StopAllUpdatingResourceGroups();
}

bool AssetExtension::IsLoadingAnyAsset() const
{
    return assetManager->IsLoadingAnyAsset();
}

bool AssetExtension::EditorMode() const
{
    // The order matters: outside the editor the && stops at the first test and the manager's flag
    // is not read.
    return ::Engine::Application::isEditor() && assetManager->EditorMode();
}

// The result points into the table's map, so it must not be kept across a change to the table. A
// record with an empty path still counts as found: the pointer is then non-null and the string
// empty.
const std::string* AssetExtension::FindPath(int32_t assetId) const
{
    if (m_AssetTable == nullptr)
    {
        throw Core::InvalidOperationException("Not set.");
    }
    const auto& assets = m_AssetTable->assets();
    auto it = assets.find(assetId);
    return it == assets.end() ? nullptr : &it->second.path();
}

Core::Asset::IResourceUpdater& AssetExtension::Updater() const
{
    // Asked for again on each call and not stored, so a change of updater in the manager is picked
    // up by the next call.
    Core::Asset::IResourceUpdater* updater = assetManager->ResourceUpdater();
    if (updater == nullptr)
    {
        throw Core::InvalidOperationException("Not set.");
    }
    return *updater;
}

}  // namespace KTOV_Lumen::Slot
