// UpdateCheckCallbackSet: the reports of the asset module's update check.
#pragma once

#include <any>
#include <functional>
#include <string>

namespace VEX::Kestrel::Core::Asset
{

using OnUpdateCheckSuccess = std::function<void(const std::any& context)>;
using OnUpdateCheckFailure = std::function<void(const std::string& errorMessage, const std::any& context)>;

// Either member may be empty; a failure without OnFailure is raised as an error instead.
struct UpdateCheckCallbackSet
{
    OnUpdateCheckSuccess OnSuccess;
    OnUpdateCheckFailure OnFailure;
};

}  // namespace VEX::Kestrel::Core::Asset
