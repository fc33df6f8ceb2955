// AssetManagerPrepareCallbackSet: the reports a caller of the asset manager's Prepare wants.
#pragma once

#include <any>
#include <functional>
#include <string>

namespace VEX::Kestrel::Engine::Asset
{

using OnPrepareAssetManagerSuccess = std::function<void(const std::any& context)>;
using OnPrepareAssetManagerFailure =
    std::function<void(const std::string& errorMessage, const std::any& context)>;

// Either member may be empty.
struct AssetManagerPrepareCallbackSet
{
    OnPrepareAssetManagerSuccess OnSuccess;
    OnPrepareAssetManagerFailure OnFailure;
};

}  // namespace VEX::Kestrel::Engine::Asset
