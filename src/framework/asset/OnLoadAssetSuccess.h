// OnLoadAssetSuccess: the report that an asset has loaded.
#pragma once

#include <any>
#include <functional>
#include <memory>

namespace VEX::Kestrel::Core::Asset
{

class IAssetAccessor;

using OnLoadAssetSuccess =
    std::function<void(const std::shared_ptr<IAssetAccessor>& assetAccessor, const std::any& context)>;

}  // namespace VEX::Kestrel::Core::Asset
