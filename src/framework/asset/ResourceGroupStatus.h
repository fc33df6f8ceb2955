// ResourceGroupStatus: where a resource group stands in the current launch.
#pragma once

#include <cstdint>

namespace VEX::Kestrel::Core::Asset
{

enum class ResourceGroupStatus : int32_t
{
    OutOfDate = 0,
    BeingUpdated = 1,
    UpToDate = 2,
};

}  // namespace VEX::Kestrel::Core::Asset
