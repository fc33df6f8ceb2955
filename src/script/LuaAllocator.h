// LuaAllocator: the memory of one Lua VM.
#pragma once

#include <cstddef>

namespace Script
{

// Lua makes and drops small blocks at a high rate (every vector sum is a new userdata, every
// closure and string a small object). Blocks up to kLargest bytes come from size classes carved
// out of chunks and go back to their class's free list when Lua frees them, so a steady loop never
// reaches malloc; larger blocks go to realloc. Lua says a block's size on every free and resize,
// which is what finds its class. Chunks are released with the allocator, after lua_close.
// Used from the VM's thread only, as the VM itself is. Under AddressSanitizer every block goes to
// realloc, so the sanitizer still sees each one.
class LuaAllocator
{
public:
    static constexpr size_t kLargest = 256;
#if defined(__SANITIZE_ADDRESS__)
    static constexpr bool kPooled = false;
#else
    static constexpr bool kPooled = true;
#endif

    LuaAllocator() = default;
    ~LuaAllocator();
    LuaAllocator(const LuaAllocator&) = delete;
    LuaAllocator& operator=(const LuaAllocator&) = delete;

    // lua_Alloc with ud pointing at a LuaAllocator.
    static void* Allocate(void* ud, void* ptr, size_t osize, size_t nsize) noexcept;

private:
    static constexpr size_t kGranule = 16;
    static constexpr size_t kClasses = kLargest / kGranule;
    static constexpr size_t kChunkBytes = 64 * 1024;

    struct FreeBlock
    {
        FreeBlock* next;
    };

    static size_t ClassOf(size_t size)
    {
        return (size - 1) / kGranule;
    }
    void* Take(size_t cls) noexcept;
    void Give(void* block, size_t cls) noexcept;
    void* Resize(void* ptr, size_t osize, size_t nsize) noexcept;

    FreeBlock* m_Free[kClasses] = {};
    char* m_Cursor = nullptr;
    char* m_End = nullptr;
    // Chunks come from malloc, as Lua's blocks would, and are linked through their first bytes.
    FreeBlock* m_Chunks = nullptr;
};

}  // namespace Script
