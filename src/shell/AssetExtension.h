// AssetExtension: the asset facade for scripts: loads by path or by asset id, group ids, updates.
#pragma once

#include <any>
#include <cstdint>
#include <memory>
#include <string>

#include "kestrel/framework/asset/IAssetAccessor.h"
#include "kestrel/framework/asset/IResourceUpdater.h"
#include "kestrel/framework/asset/LoadAssetCallbackSet.h"
#include "kestrel/framework/asset/ResourceGroupUpdateCallbackSet.h"

namespace rawdata
{
class asset_conf;
}

namespace VEX::Kestrel::Engine::Asset
{
class IAssetManager;
}

namespace KTOV_Lumen::Slot
{

// Forwards to the asset manager it was made with, adding asset ids resolved through the
// "asset_conf" table (AssetTable, set by the launch). The composition root makes the one instance.
// Main thread only; the manager's errors pass through unchanged.
class AssetExtension
{
public:
    using OnLoadAssetSuccess = VEX::Kestrel::Core::Asset::OnLoadAssetSuccess;
    using OnLoadAssetFailure = VEX::Kestrel::Core::Asset::OnLoadAssetFailure;
    using AssetAccessorPtr = std::shared_ptr<VEX::Kestrel::Core::Asset::IAssetAccessor>;

    // ArgumentNullException for a null manager.
    explicit AssetExtension(VEX::Kestrel::Engine::Asset::IAssetManager* assetManager);

    // Not owned; the table manager keeps it for its whole life. Null until the launch sets it.
    rawdata::asset_conf* AssetTable() const { return m_AssetTable; }
    void SetAssetTable(rawdata::asset_conf* value) { m_AssetTable = value; }

    AssetAccessorPtr LoadAsset(const std::string& path, OnLoadAssetSuccess onSuccess,
                               OnLoadAssetFailure onFailure, std::any context);
    // ArgumentException "Cannot find asset with ID '{0}'." (for "assetId") when AssetTable lacks the id.
    AssetAccessorPtr LoadAsset(int32_t assetId, OnLoadAssetSuccess onSuccess, OnLoadAssetFailure onFailure,
                               std::any context);
    AssetAccessorPtr LoadSprite(const std::string& path, OnLoadAssetSuccess onSuccess,
                                OnLoadAssetFailure onFailure, std::any context);
    AssetAccessorPtr LoadMultiplySprite(const std::string& path, OnLoadAssetSuccess onSuccess,
                                        OnLoadAssetFailure onFailure, std::any context);
    AssetAccessorPtr LoadSceneAsset(const std::string& path, OnLoadAssetSuccess onSuccess,
                                    OnLoadAssetFailure onFailure, std::any context);
    void UnloadAsset(const AssetAccessorPtr& assetAccessor);
    void RequestUnloadUnusedAssetBundles();
    void UnloadUnusedAssets();

    // The resource group of the asset; -1 when the read-write index does not list it.
    int32_t GetAssetResourceGroupId(const std::string& path);
    // -1 when AssetTable lacks the id.
    int32_t GetAssetResourceGroupId(int32_t assetId);
    bool CheckAssetExist(const std::string& path);

    VEX::Kestrel::Core::Asset::IResourceUpdater* ResourceUpdater() const;
    // Starts the group's update with the five callbacks and no context.
    void StartUpdatingResourceGroup(int32_t groupId,
                                    VEX::Kestrel::Core::Asset::OnUpdateAllResourcesSuccess onAllSuccess,
                                    VEX::Kestrel::Core::Asset::OnUpdateAllResourcesFailure onAllFailure,
                                    VEX::Kestrel::Core::Asset::OnUpdateResourceSuccess onSingleSuccess,
                                    VEX::Kestrel::Core::Asset::OnUpdateResourceFailure onSingleFailure,
                                    VEX::Kestrel::Core::Asset::OnUpdateResourceProgress onSingleProgress);
    bool StopUpdatingResourceGroup(int32_t groupId);
    void StopAllUpdatingResourceGroups();

    bool IsLoadingAnyAsset() const;
    // False outside the editor; in it, the manager's flag.
    bool EditorMode() const;

private:
    // The record's path, or null when AssetTable lacks the id; InvalidOperationException
    // "Not set." while AssetTable is null (before the launch sets it).
    const std::string* FindPath(int32_t assetId) const;
    VEX::Kestrel::Core::Asset::IResourceUpdater& Updater() const;

    VEX::Kestrel::Engine::Asset::IAssetManager* assetManager;
    rawdata::asset_conf* m_AssetTable = nullptr;
};

}  // namespace KTOV_Lumen::Slot
