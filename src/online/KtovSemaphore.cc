// KtovSemaphore: a mutex and a condition variable around one count.
#include "kestrel/online/KtovSemaphore.h"

namespace Networks
{

void KtovSemaphore::WaitResource(int count)
{
    std::unique_lock lock(mResourceObj);
    mWake.wait(lock, [&] { return mResource >= count; });
    mResource -= count;
}

void KtovSemaphore::WaitAllResources()
{
    std::unique_lock lock(mResourceObj);
    mWake.wait(lock, [&] { return mResource >= 1; });
    mResource = 0;
}

void KtovSemaphore::ProduceResrouce(int count)
{
    {
        std::lock_guard lock(mResourceObj);
        mResource += count;
    }
    // Waiters may ask for different counts, so all of them look again.
    mWake.notify_all();
}

}  // namespace Networks
