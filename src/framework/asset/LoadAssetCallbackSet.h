// LoadAssetCallbackSet: the reports a caller of a load wants; copied into its accessor.
#pragma once

#include "kestrel/framework/asset/OnLoadAssetFailure.h"
#include "kestrel/framework/asset/OnLoadAssetProgress.h"
#include "kestrel/framework/asset/OnLoadAssetSuccess.h"

namespace VEX::Kestrel::Core::Asset
{

// Any member may be empty. Without OnFailure a load failure is raised as an
// InvalidOperationException carrying the failure message instead.
struct LoadAssetCallbackSet
{
    OnLoadAssetSuccess OnSuccess;
    OnLoadAssetFailure OnFailure;
    OnLoadAssetProgress OnProgress;
};

}  // namespace VEX::Kestrel::Core::Asset
