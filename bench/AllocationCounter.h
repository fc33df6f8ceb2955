// AllocationCounter: how many times the process has called the global operator new, for
// benchmarks that check a steady state allocates nothing.
#pragma once

#include <cstdint>

namespace KestrelBench
{

// Every global operator new in the benchmark runner counts, on any thread.
uint64_t AllocationCount();

}  // namespace KestrelBench
