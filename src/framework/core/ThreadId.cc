// Thread ids are handed out in first-use order; the engine's main thread asks first in practice.
#include "kestrel/framework/core/ThreadId.h"

#include <atomic>

namespace VEX::Kestrel::Core
{

int CurrentThreadId()
{
    static std::atomic<int> s_NextId{1};
    thread_local const int id = s_NextId.fetch_add(1, std::memory_order_relaxed);
    return id;
}

}  // namespace VEX::Kestrel::Core
