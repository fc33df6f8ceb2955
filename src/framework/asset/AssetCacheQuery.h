// AssetCacheQuery: a diagnostic snapshot of one asset cache of the loader.
#pragma once

#include <memory>
#include <string>

#include "kestrel/framework/asset/AssetCacheStatus.h"
#include "kestrel/framework/asset/BaseCacheQuery.h"
#include "kestrel/framework/asset/PathSet.h"

namespace VEX::Kestrel::Core::Asset
{

struct AssetCacheQuery : BaseCacheQuery
{
    AssetCacheStatus Status = AssetCacheStatus::None;
    // The index's own set of the asset's dependency paths; null when there is none.
    std::shared_ptr<const PathSet> DependencyAssetPaths;
    // The bundle that holds the asset.
    std::string ResourcePath;

    // A new set copied from DependencyAssetPaths (empty when there is none).
    PathSet GetDependencyAssetPaths() const
    {
        return DependencyAssetPaths ? *DependencyAssetPaths : PathSet();
    }
};

}  // namespace VEX::Kestrel::Core::Asset
