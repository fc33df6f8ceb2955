// AssetModule::Loader::AssetLoadingTask: the pooled wrapper of an engine asset task in a slot.
#pragma once

#include <memory>

#include "framework/asset/AssetModule.Loader.h"

namespace VEX::Kestrel::Core::Asset
{

// Forwards every member to Impl, which it takes from the factory only once, so the engine task
// object is kept across pool cycles.
class AssetModule::Loader::AssetLoadingTask final : public IAssetLoadingTaskImpl
{
public:
    std::unique_ptr<IAssetLoadingTaskImpl> Impl;

    void OnCreate(ISimpleFactory<IAssetLoadingTaskImpl>& factory)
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
    const std::any& ResourceObject() const override { return Impl->ResourceObject(); }
    void SetResourceObject(std::any value) override { Impl->SetResourceObject(std::move(value)); }
    const std::string& AssetPath() const override { return Impl->AssetPath(); }
    void SetAssetPath(std::string value) override { Impl->SetAssetPath(std::move(value)); }
    const std::any& AssetObject() const override { return Impl->AssetObject(); }
};

}  // namespace VEX::Kestrel::Core::Asset
