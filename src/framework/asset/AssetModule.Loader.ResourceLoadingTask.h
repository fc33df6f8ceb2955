// AssetModule::Loader::ResourceLoadingTask: the pooled wrapper of an engine bundle task in a slot.
#pragma once

#include "kestrel/framework/asset/AssetModule.Loader.PooledTask.h"
#include "kestrel/framework/asset/AssetModule.Loader.h"

namespace VEX::Kestrel::Core::Asset
{

// Forwards the bundle path, its parent folder and the loaded bundle to the wrapped engine task,
// keeping no copy. The loader sets path and folder after OnCreate has supplied Impl and before
// OnStart, and these accessors rely on that order.
class AssetModule::Loader::ResourceLoadingTask final : public PooledTask<IResourceLoadingTaskImpl>
{
public:
    const std::string& ResourcePath() const override { return Impl->ResourcePath(); }
    void SetResourcePath(std::string value) override { Impl->SetResourcePath(std::move(value)); }
    const std::string& ResourceParentDir() const override { return Impl->ResourceParentDir(); }
    void SetResourceParentDir(std::string value) override { Impl->SetResourceParentDir(std::move(value)); }
    const std::any& ResourceObject() const override { return Impl->ResourceObject(); }
};

}  // namespace VEX::Kestrel::Core::Asset
