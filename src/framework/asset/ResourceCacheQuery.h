// ResourceCacheQuery: a diagnostic snapshot of one bundle cache of the loader.
#pragma once

#include "kestrel/framework/asset/BaseCacheQuery.h"
#include "kestrel/framework/asset/ResourceCacheStatus.h"

namespace VEX::Kestrel::Core::Asset
{

struct ResourceCacheQuery : BaseCacheQuery
{
    ResourceCacheStatus Status = ResourceCacheStatus::None;
};

}  // namespace VEX::Kestrel::Core::Asset
