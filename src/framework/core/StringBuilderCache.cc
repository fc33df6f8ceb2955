// The cache holds at most one idle builder per thread; while it is lent out the thread has none.
#include "kestrel/framework/core/StringBuilderCache.h"

#include "kestrel/framework/core/Exceptions.h"

namespace VEX::Kestrel::Core
{

// Lends out one builder per thread to save allocations. Acquire moves the cached builder out if it
// is large enough and otherwise makes a new one; Release puts it back, replacing whatever the slot
// holds. The slot is thread-local, so no lock is needed, and a builder is cached on the thread
// that releases it.
std::unique_ptr<StringBuilder>& StringBuilderCache::CachedInstance()
{
    thread_local std::unique_ptr<StringBuilder> s_Cached;
    return s_Cached;
}

std::unique_ptr<StringBuilder> StringBuilderCache::Acquire(int capacity)
{
    if (capacity <= MAX_BUILDER_SIZE)
    {
        auto& cached = CachedInstance();
        if (cached && capacity <= cached->Capacity())
        {
            std::unique_ptr<StringBuilder> sb = std::move(cached);
            sb->Clear();
            return sb;
        }
    }
    return std::make_unique<StringBuilder>(capacity);
}

void StringBuilderCache::Release(std::unique_ptr<StringBuilder> sb)
{
    if (!sb)
    {
        throw ArgumentNullException("sb");
    }
    // A builder that grew past the limit is not kept; it is freed with sb.
    if (sb->Capacity() <= MAX_BUILDER_SIZE)
    {
        CachedInstance() = std::move(sb);
    }
}

std::string StringBuilderCache::GetStringAndRelease(std::unique_ptr<StringBuilder> sb)
{
    if (!sb)
    {
        throw ArgumentNullException("sb");
    }
    std::string result = sb->ToString();
    Release(std::move(sb));
    return result;
}

}  // namespace VEX::Kestrel::Core
