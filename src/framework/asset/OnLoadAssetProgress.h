// OnLoadAssetProgress: the report of how far an asset's own load has come (0 to 1).
#pragma once

#include <any>
#include <functional>
#include <memory>

namespace VEX::Kestrel::Core::Asset
{

class IAssetAccessor;

using OnLoadAssetProgress = std::function<void(const std::shared_ptr<IAssetAccessor>& assetAccessor,
                                               float progress, const std::any& context)>;

}  // namespace VEX::Kestrel::Core::Asset
