// ResourceLoadingTaskImplFactory: makes the engine-side bundle loading tasks for the loader.
#pragma once

#include <memory>

#include "kestrel/framework/asset/IResourceLoadingTaskImpl.h"
#include "kestrel/framework/asset/ISimpleFactory.h"

namespace VEX::Kestrel::Engine::Asset
{

// A new ResourceLoadingTaskImpl per call; the loader keeps each for a wrapper's life.
class ResourceLoadingTaskImplFactory final
    : public Core::ISimpleFactory<Core::Asset::IResourceLoadingTaskImpl>
{
public:
    std::unique_ptr<Core::Asset::IResourceLoadingTaskImpl> Get() override;
};

}  // namespace VEX::Kestrel::Engine::Asset
