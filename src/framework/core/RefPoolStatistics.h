// RefPoolStatistics: a copy of a reference pool's counters at one moment.
#pragma once

#include "kestrel/framework/core/RefPoolStatisticsInternal.h"

namespace VEX::Kestrel::Core
{

// What a pool reports through Statistics(); a value, so later pool activity does not change it.
struct RefPoolStatistics
{
    int CreateCount = 0;
    int AcquireCount = 0;
    int ReleaseCount = 0;
    int DropCount = 0;

    static RefPoolStatistics FromInternal(const RefPoolStatisticsInternal& counters)
    {
        return {counters.CreateCount, counters.AcquireCount, counters.ReleaseCount, counters.DropCount};
    }

    bool operator==(const RefPoolStatistics&) const = default;
};

}  // namespace VEX::Kestrel::Core
