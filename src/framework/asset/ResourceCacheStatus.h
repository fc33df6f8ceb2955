// ResourceCacheStatus: the states of the loader's per-bundle cache.
#pragma once

#include <cstdint>

namespace VEX::Kestrel::Core::Asset
{

enum class ResourceCacheStatus : int32_t
{
    None = 0,  // pooled
    Ready = 1,
    Failure = 2,
    WaitingForSlot = 3,  // for a bundle loading slot
    Loading = 4,
};

}  // namespace VEX::Kestrel::Core::Asset
