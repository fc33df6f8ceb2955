// AssetEngineTypes: the engine-side asset subsystem's registration entry: its managers.
#pragma once

#include "kestrel/framework/asset/engine/AssetManager.h"
#include "kestrel/framework/asset/engine/DownloadManager.h"
#include "kestrel/framework/core/TypeName.h"

namespace VEX::Kestrel::Engine
{

// See engine/object/SceneTypeRegistrar.h. Scene files name the managers by their full names.
template <class R>
void RegisterAssetEngineTypes(R& r)
{
    r.template Component<DownloadManager>(Core::TypeName<DownloadManager>());
    r.template Component<Asset::AssetManager>(Core::TypeName<Asset::AssetManager>());
}

}  // namespace VEX::Kestrel::Engine
