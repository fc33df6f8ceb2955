// Test doubles for the asset manager: an accessor the test fills in, and a manager whose parts
// other than LoadAsset and UnloadAsset do nothing, for fakes that answer loads their own way.
#pragma once

#include <any>
#include <map>
#include <memory>
#include <string>

#include "kestrel/framework/asset/IAssetAccessor.h"
#include "kestrel/framework/asset/engine/IAssetManager.h"

namespace ShellTest
{

namespace Asset = VEX::Kestrel::Core::Asset;

// Lets a test play the asset loader by hand: it sets path, object and status on an accessor
// whenever the load is meant to progress, and the code under test reads them through the
// interface. The manager below answers its other requests with null, zero, false or empty results
// and leaves LoadAsset and UnloadAsset to the fake derived from it, which can hand out such
// accessors.
class FakeAccessor : public Asset::IAssetAccessor
{
public:
    std::string path;
    // Empty until the test puts something in; a reader has to any_cast to the exact type stored.
    std::any object;
    // A new accessor counts as a load under way until the test sets another status; after Reset it
    // is None instead.
    Asset::AssetAccessorStatus status = Asset::AssetAccessorStatus::Loading;

    const std::string& AssetPath() const override { return path; }
    // Returns a reference to the field, so a caller that kept it sees later changes, and must not
    // use it once the accessor is gone.
    const std::any& AssetObject() const override { return object; }
    Asset::AssetAccessorStatus Status() const override { return status; }

    // What the real loader's reuse leaves behind.
    void Reset()
    {
        path.clear();
        object.reset();
        status = Asset::AssetAccessorStatus::None;
    }
};

class AssetManagerStub : public VEX::Kestrel::Engine::Asset::IAssetManager
{
public:
    void Init() override {}
    void ShutDown() override {}
    // The module getters all give null, so code run against the stub must not rely on a module.
    Asset::IAssetModule* Module() const override { return nullptr; }
    VEX::Kestrel::Core::IDownloadModule* DownloadModule() const override { return nullptr; }
    // The argument is dropped: DownloadModule() still returns null afterwards, and the same holds
    // for the reference pool below.
    void SetDownloadModule(VEX::Kestrel::Core::IDownloadModule*) override {}
    VEX::Kestrel::Core::IRefPoolModule* RefPoolModule() const override { return nullptr; }
    void SetRefPoolModule(VEX::Kestrel::Core::IRefPoolModule*) override {}
    Asset::IResourceUpdater* ResourceUpdater() const override { return nullptr; }
    // Never calls back, so code that waits for the preparation to finish would wait forever;
    // CheckUpdate behaves the same way.
    void Prepare(const VEX::Kestrel::Engine::Asset::AssetManagerPrepareCallbackSet&, std::any) override {}
    void CheckUpdate(const Asset::AssetIndexRemoteFileInfo*, const Asset::UpdateCheckCallbackSet&,
                     std::any) override
    {
    }
    // Returns no accessor and reports neither success nor failure to the callbacks; the two loads
    // below do likewise.
    std::shared_ptr<Asset::IAssetAccessor> LoadSprite(const std::string&, const Asset::LoadAssetCallbackSet&,
                                                      std::any) override
    {
        return nullptr;
    }
    std::shared_ptr<Asset::IAssetAccessor> LoadMultiplySprite(const std::string&,
                                                              const Asset::LoadAssetCallbackSet&,
                                                              std::any) override
    {
        return nullptr;
    }
    std::shared_ptr<Asset::IAssetAccessor> LoadSceneAsset(const std::string&,
                                                          const Asset::LoadAssetCallbackSet&,
                                                          std::any) override
    {
        return nullptr;
    }
    int32_t GetAssetResourceGroupId(const std::string&) override { return 0; }
    // Stays false even while a derived fake has loads open, unless that fake overrides it.
    bool IsLoadingAnyAsset() const override { return false; }
    void RequestUnloadUnusedAssetBundles() override {}
    void UnloadUnusedAssets() override {}
    bool EditorMode() const override { return false; }
    std::map<std::string, Asset::AssetCacheQuery> GetAssetCacheQueries() const override { return {}; }
    std::map<std::string, Asset::ResourceCacheQuery> GetResourceCacheQueries() const override { return {}; }
};

}  // namespace ShellTest
