// KtovSemaphore: the counting semaphore that wakes the channel's send thread.
#pragma once

#include <condition_variable>
#include <mutex>

namespace Networks
{

// One lock guards the count and the waiting, so a unit produced between a waiter's check and its
// wait is never lost.
class KtovSemaphore
{
public:
    void WaitResource() { WaitResource(1); }
    // Blocks until the count is at least count, then takes count.
    void WaitResource(int count);
    // Blocks until the count is at least 1, then takes all of it.
    void WaitAllResources();
    void ProduceResrouce() { ProduceResrouce(1); }
    void ProduceResrouce(int count);

private:
    int mResource = 0;
    std::mutex mResourceObj;
    std::condition_variable mWake;
};

}  // namespace Networks
