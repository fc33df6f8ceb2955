// AssetModulePrepareCallbackSet: the reports of the asset module's preparation.
#pragma once

#include <any>
#include <functional>
#include <string>

namespace VEX::Kestrel::Core::Asset
{

using OnPrepareAssetModuleSuccess = std::function<void(const std::any& context)>;
using OnPrepareAssetModuleFailure =
    std::function<void(const std::string& errorMessage, const std::any& context)>;

// Either member may be empty; a failure without OnFailure is raised as an error instead.
struct AssetModulePrepareCallbackSet
{
    OnPrepareAssetModuleSuccess OnSuccess;
    OnPrepareAssetModuleFailure OnFailure;
};

}  // namespace VEX::Kestrel::Core::Asset
