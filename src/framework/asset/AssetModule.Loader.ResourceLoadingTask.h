// AssetModule::Loader::ResourceLoadingTask: the pooled wrapper of an engine bundle task in a slot.
#pragma once

#include <memory>

#include "framework/asset/AssetModule.Loader.h"

namespace VEX::Kestrel::Core::Asset
{

// Forwards every member to Impl, which it takes from the factory only once, so the engine task
// object is kept across pool cycles.
class AssetModule::Loader::ResourceLoadingTask final : public IResourceLoadingTaskImpl
{
public:
    std::unique_ptr<IResourceLoadingTaskImpl> Impl;

    void OnCreate(ISimpleFactory<IResourceLoadingTaskImpl>& factory)
    {
        if (!Impl)
        {
            Impl = factory.Get();
        }
    }

    bool IsDone() const override { return Impl->IsDone(); }
    float Progress() const override { return Impl->Progress(); }
    const std::string& ErrorMessage() const override { return Impl->ErrorMessage(); }
    void OnReset() override { Impl->OnReset(); }
    void OnStart() override { Impl->OnStart(); }
    void OnUpdate(TimeStruct timeStruct) override { Impl->OnUpdate(timeStruct); }
    const std::string& ResourcePath() const override { return Impl->ResourcePath(); }
    void SetResourcePath(std::string value) override { Impl->SetResourcePath(std::move(value)); }
    const std::string& ResourceParentDir() const override { return Impl->ResourceParentDir(); }
    void SetResourceParentDir(std::string value) override { Impl->SetResourceParentDir(std::move(value)); }
    const std::any& ResourceObject() const override { return Impl->ResourceObject(); }
};

}  // namespace VEX::Kestrel::Core::Asset
