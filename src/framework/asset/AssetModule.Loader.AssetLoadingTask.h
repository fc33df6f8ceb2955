// AssetModule::Loader::AssetLoadingTask: the pooled wrapper of an engine asset task in a slot.
#pragma once

#include "kestrel/framework/asset/AssetModule.Loader.PooledTask.h"
#include "kestrel/framework/asset/AssetModule.Loader.h"

namespace VEX::Kestrel::Core::Asset
{

// Forwards the bundle object, the asset path and the loaded asset to the wrapped engine task and
// stores none of them itself. OnCreate has to fill Impl first, since these accessors dereference
// it without a null test.
class AssetModule::Loader::AssetLoadingTask final : public PooledTask<IAssetLoadingTaskImpl>
{
public:
    const std::any& ResourceObject() const override { return Impl->ResourceObject(); }
    void SetResourceObject(std::any value) override { Impl->SetResourceObject(std::move(value)); }
    const std::string& AssetPath() const override { return Impl->AssetPath(); }
    void SetAssetPath(std::string value) override { Impl->SetAssetPath(std::move(value)); }
    const std::any& AssetObject() const override { return Impl->AssetObject(); }
};

}  // namespace VEX::Kestrel::Core::Asset
