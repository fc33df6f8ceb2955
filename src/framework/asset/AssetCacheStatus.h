// AssetCacheStatus: the states of the loader's per-asset cache.
#pragma once

#include <cstdint>

namespace VEX::Kestrel::Core::Asset
{

enum class AssetCacheStatus : int32_t
{
    None = 0,  // pooled
    Ready = 1,
    Failure = 2,
    WaitingForResource = 3,  // for its own bundle
    WaitingForDeps = 4,      // for its dependency assets
    WaitingForSlot = 5,      // for an asset loading slot
    Loading = 6,
};

}  // namespace VEX::Kestrel::Core::Asset
