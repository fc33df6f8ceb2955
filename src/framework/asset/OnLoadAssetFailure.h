// OnLoadAssetFailure: the report that an asset could not be loaded, with the reason.
#pragma once

#include <any>
#include <functional>
#include <memory>
#include <string>

namespace VEX::Kestrel::Core::Asset
{

class IAssetAccessor;

using OnLoadAssetFailure = std::function<void(const std::shared_ptr<IAssetAccessor>& assetAccessor,
                                              const std::string& errorMessage, const std::any& context)>;

}  // namespace VEX::Kestrel::Core::Asset
