// Counts heap allocations through a replaced global operator new: on the calling thread while a
// function runs, or on every thread while armed. Link the kestrel_counting_allocator object library: it
// replaces the allocator of the whole test or benchmark binary, so it is kept out of
// kestrel_test_support.
#pragma once

#include <utility>

namespace KestrelTest
{

namespace CountingAllocator
{

// Starts and stops counting on this thread; Count() is what was counted since the last Start.
void StartThisThread();
long StopThisThread();

// Counts on every thread while armed.
void ArmAllThreads();
long DisarmAllThreads();

}  // namespace CountingAllocator

// Allocations made on this thread while fn runs.
template <class F>
long AllocationsDuring(F&& fn)
{
    CountingAllocator::StartThisThread();
    std::forward<F>(fn)();
    return CountingAllocator::StopThisThread();
}

}  // namespace KestrelTest
