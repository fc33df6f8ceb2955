// ResourceGroupUpdateCallbackSet: the per-file and per-group reports of a resource-group update.
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <string>

namespace VEX::Kestrel::Core::Asset
{

using OnUpdateResourceSuccess =
    std::function<void(const std::string& resourcePath, int64_t fileSize, const std::any& context)>;
using OnUpdateResourceFailure = std::function<void(const std::string& resourcePath,
                                                   const std::string& errorMessage, const std::any& context)>;
using OnUpdateResourceProgress = std::function<void(const std::string& resourcePath, int64_t downloadedSize,
                                                    int64_t fileSize, const std::any& context)>;
using OnUpdateAllResourcesFailure =
    std::function<void(const std::string& errorMessage, const std::any& context)>;
using OnUpdateAllResourcesSuccess = std::function<void(const std::any& context)>;

// Every member may be empty. A file's or the group's failure without its callback is raised as an
// error instead; progress reports carry the bytes of one file.
struct ResourceGroupUpdateCallbackSet
{
    OnUpdateResourceSuccess OnSingleSuccess;
    OnUpdateResourceFailure OnSingleFailure;
    OnUpdateResourceProgress OnSingleProgress;
    OnUpdateAllResourcesFailure OnAllFailure;
    OnUpdateAllResourcesSuccess OnAllSuccess;
};

}  // namespace VEX::Kestrel::Core::Asset
