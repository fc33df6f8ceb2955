// BaseCacheQuery: what a diagnostic snapshot tells of any loader cache.
#pragma once

#include <string>

namespace VEX::Kestrel::Core::Asset
{

// Values copied when the snapshot was taken; later changes of the cache do not show.
struct BaseCacheQuery
{
    std::string Path;
    std::string ErrorMessage;
    float LoadingProgress = 0;
    int RetainCount = 0;
};

}  // namespace VEX::Kestrel::Core::Asset
