// AssetLoadingTaskImplFactory: one new task per call.
#include "kestrel/framework/asset/engine/AssetLoadingTaskImplFactory.h"

#include "kestrel/framework/asset/engine/AssetLoadingTaskImpl.h"

namespace VEX::Kestrel::Engine::Asset
{

// Creates a separate task on each call with the default attempt limit and passes ownership to the
// caller; nothing is pooled or kept here.
std::unique_ptr<Core::Asset::IAssetLoadingTaskImpl> AssetLoadingTaskImplFactory::Get()
{
    return std::make_unique<AssetLoadingTaskImpl>(AssetLoadingTaskImpl::DefaultMaxRetries);
}

}  // namespace VEX::Kestrel::Engine::Asset
