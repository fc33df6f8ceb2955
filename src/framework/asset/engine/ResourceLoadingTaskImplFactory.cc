// ResourceLoadingTaskImplFactory: one new task per call.
#include "kestrel/framework/asset/engine/ResourceLoadingTaskImplFactory.h"

#include "kestrel/framework/asset/engine/ResourceLoadingTaskImpl.h"

namespace VEX::Kestrel::Engine::Asset
{

std::unique_ptr<Core::Asset::IResourceLoadingTaskImpl> ResourceLoadingTaskImplFactory::Get()
{
    return std::make_unique<ResourceLoadingTaskImpl>();
}

}  // namespace VEX::Kestrel::Engine::Asset
