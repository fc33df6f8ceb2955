// AssetLoadingTaskImplFactory: makes the engine-side asset loading tasks for the loader.
#pragma once

#include <memory>

#include "kestrel/framework/asset/IAssetLoadingTaskImpl.h"
#include "kestrel/framework/asset/ISimpleFactory.h"

namespace VEX::Kestrel::Engine::Asset
{

// A new AssetLoadingTaskImpl (five attempts) per call; the loader keeps each for a wrapper's life.
class AssetLoadingTaskImplFactory final : public Core::ISimpleFactory<Core::Asset::IAssetLoadingTaskImpl>
{
public:
    std::unique_ptr<Core::Asset::IAssetLoadingTaskImpl> Get() override;
};

}  // namespace VEX::Kestrel::Engine::Asset
