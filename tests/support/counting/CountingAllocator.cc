// The replaced global allocation functions behind CountingAllocator.h: malloc-backed, counting only
// while a thread or the whole process asks for it.
#include "support/counting/CountingAllocator.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace
{

// Every replaced operator new ends in CountedAlloc, which updates up to two independent counters
// before allocating. The thread-local pair needs no synchronisation, while the atomic pair covers
// the whole process. All of them are constant-initialised plain values, so counting does not
// itself allocate and re-enter operator new.
thread_local bool t_Counting = false;
thread_local long t_Allocations = 0;
std::atomic<bool> g_Armed{false};
std::atomic<long> g_Allocations{0};

void* CountedAlloc(std::size_t size, std::size_t align = 0)
{
    if (t_Counting)
    {
        ++t_Allocations;
    }
    if (g_Armed.load(std::memory_order_relaxed))
    {
        g_Allocations.fetch_add(1, std::memory_order_relaxed);
    }
    // malloc(0) may return null, which would be mistaken for failure here; operator new must
    // return a real pointer.
    if (size == 0)
    {
        size = 1;
    }
    // aligned_alloc is given a size rounded up to a multiple of the alignment: 100 bytes at 64
    // become 163 / 64 * 64 = 128. The default align of 0 takes the malloc branch.
    void* p = align > alignof(std::max_align_t)
                  ? std::aligned_alloc(align, (size + align - 1) / align * align)
                  : std::malloc(size);
    if (!p)
    {
        throw std::bad_alloc();
    }
    return p;
}

}  // namespace

namespace KestrelTest::CountingAllocator
{

// Resets the count, so measurements on one thread cannot be nested: an inner start discards the
// outer total.
void StartThisThread()
{
    t_Allocations = 0;
    t_Counting = true;
}

long StopThisThread()
{
    t_Counting = false;
    return t_Allocations;
}

void ArmAllThreads()
{
    // Zeroing before arming keeps allocations made right after arming from being wiped.
    g_Allocations.store(0);
    g_Armed.store(true);
}

long DisarmAllThreads()
{
    g_Armed.store(false);
    return g_Allocations.load();
}

}  // namespace KestrelTest::CountingAllocator

void* operator new(std::size_t size)
{
    return CountedAlloc(size);
}
void* operator new[](std::size_t size)
{
    return CountedAlloc(size);
}
void* operator new(std::size_t size, std::align_val_t a)
{
    return CountedAlloc(size, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t size, std::align_val_t a)
{
    return CountedAlloc(size, static_cast<std::size_t>(a));
}
// CountedAlloc reports failure by throwing, so this form turns the exception into null; the array
// form below forwards here.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return CountedAlloc(size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& t) noexcept
{
    return operator new(size, t);
}
// Memory from both malloc and aligned_alloc is released with free, so all delete forms share one
// body and ignore size and alignment.
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept
{
    std::free(p);
}
