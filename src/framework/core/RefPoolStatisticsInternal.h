// RefPoolStatisticsInternal: the live counters a reference pool keeps about itself.
#pragma once

namespace VEX::Kestrel::Core
{

// Owned by one pool and changed only by it; read through RefPoolStatistics copies.
class RefPoolStatisticsInternal
{
public:
    int CreateCount = 0;   // objects the pool made
    int AcquireCount = 0;  // Acquire calls
    int ReleaseCount = 0;  // accepted releases, kept or dropped
    int DropCount = 0;     // released or idle objects the pool let go of
};

}  // namespace VEX::Kestrel::Core
