// LuaAllocator: size classes for small blocks, realloc for the rest.
#include "kestrel/script/LuaAllocator.h"

#include <cstdlib>
#include <cstring>

namespace Script
{

LuaAllocator::~LuaAllocator()
{
    // Each chunk's link sits in its own first bytes, so next is read before the chunk is freed.
    // Blocks above kLargest come straight from malloc and are not on this list.
    while (m_Chunks != nullptr)
    {
        FreeBlock* next = m_Chunks->next;
        std::free(m_Chunks);
        m_Chunks = next;
    }
}

void* LuaAllocator::Take(size_t cls) noexcept
{
    if (FreeBlock* block = m_Free[cls])
    {
        m_Free[cls] = block->next;
        return block;
    }
    // Class 0 hands out 16 bytes and class 15 hands out 256. A 40-byte request is class (40 - 1) /
    // 16 = 2 and gets 48.
    const size_t bytes = (cls + 1) * kGranule;
    // Both pointers start as null, so the difference is 0 and the first call gets a chunk.
    if (static_cast<size_t>(m_End - m_Cursor) < bytes)
    {
        // The tail of the old chunk (smaller than this block) is left unused.
        auto* chunk = static_cast<char*>(std::malloc(kChunkBytes));
        if (chunk == nullptr)
        {
            return nullptr;
        }
        auto* link = reinterpret_cast<FreeBlock*>(chunk);
        link->next = m_Chunks;
        m_Chunks = link;
        // The link takes a whole granule rather than just a pointer's size, so blocks stay at
        // multiples of 16 from the chunk's start.
        m_Cursor = chunk + kGranule;
        m_End = chunk + kChunkBytes;
    }
    void* block = m_Cursor;
    m_Cursor += bytes;
    return block;
}

void LuaAllocator::Give(void* block, size_t cls) noexcept
{
    auto* free = static_cast<FreeBlock*>(block);
    // The link overwrites the block's first bytes, so a caller that still needs the contents must
    // copy them out first.
    free->next = m_Free[cls];
    m_Free[cls] = free;
}

void* LuaAllocator::Resize(void* ptr, size_t osize, size_t nsize) noexcept
{
    const bool wasSmall = ptr != nullptr && osize <= kLargest;
    const bool small = nsize <= kLargest;
    if (ptr != nullptr && !wasSmall && !small)
    {
        return std::realloc(ptr, nsize);
    }
    // Going from 33 to 48 bytes stays in class 2, so the block already has the room; 48 to 49
    // moves to class 3 and needs a copy.
    if (wasSmall && small && ClassOf(osize) == ClassOf(nsize))
    {
        return ptr;
    }
    void* block = small ? Take(ClassOf(nsize)) : std::malloc(nsize);
    if (block == nullptr)
    {
        // Lua keeps the old block when a resize fails.
        return nullptr;
    }
    if (ptr != nullptr)
    {
        // Only the shorter length is valid in both blocks. The old block is given up after the
        // copy, and only once the new one exists.
        std::memcpy(block, ptr, osize < nsize ? osize : nsize);
        if (wasSmall)
        {
            Give(ptr, ClassOf(osize));
        }
        else
        {
            std::free(ptr);
        }
    }
    return block;
}

void* LuaAllocator::Allocate(void* ud, void* ptr, size_t osize, size_t nsize) noexcept
{
    if constexpr (!kPooled)
    {
        (void)ud;
        (void)osize;
        if (nsize == 0)
        {
            std::free(ptr);
            return nullptr;
        }
        return std::realloc(ptr, nsize);
    }
    auto* self = static_cast<LuaAllocator*>(ud);
    if (nsize == 0)
    {
        if (ptr != nullptr)
        {
            if (osize <= kLargest)
            {
                self->Give(ptr, ClassOf(osize));
            }
            else
            {
                std::free(ptr);
            }
        }
        return nullptr;
    }
    // A new block: osize is then a type tag, not a size.
    return self->Resize(ptr, ptr == nullptr ? 0 : osize, nsize);
}

}  // namespace Script
