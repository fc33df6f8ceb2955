// The VM's allocator: blocks keep their bytes across every kind of resize, live blocks never
// overlap, freed small blocks are reused, and a VM runs and collects on it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "kestrel/script/LuaAllocator.h"
#include "kestrel/script/LuaEnv.h"

namespace
{

using Script::LuaAllocator;

void* Alloc(LuaAllocator& a, void* ptr, size_t osize, size_t nsize)
{
    return LuaAllocator::Allocate(&a, ptr, osize, nsize);
}

void Fill(void* p, size_t n, uint8_t seed)
{
    auto* b = static_cast<uint8_t*>(p);
    for (size_t i = 0; i < n; ++i)
    {
        b[i] = static_cast<uint8_t>(seed + i);
    }
}

bool Holds(const void* p, size_t n, uint8_t seed)
{
    const auto* b = static_cast<const uint8_t*>(p);
    for (size_t i = 0; i < n; ++i)
    {
        if (b[i] != static_cast<uint8_t>(seed + i))
        {
            return false;
        }
    }
    return true;
}

TEST(LuaAllocatorTest, AResizeKeepsTheBytesBothBlocksShare)
{
    // Within a class, across classes, small to large, large to small, large to large.
    struct Case
    {
        size_t from;
        size_t to;
    };
    const Case cases[] = {{1, 16},    {17, 32},  {8, 200},    {200, 8},    {255, 256},
                          {256, 257}, {257, 40}, {300, 5000}, {5000, 300}, {1000, 1}};
    LuaAllocator a;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
        void* p = Alloc(a, nullptr, 0, c.from);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % alignof(std::max_align_t), 0u);
        Fill(p, c.from, 7);
        void* q = Alloc(a, p, c.from, c.to);
        ASSERT_NE(q, nullptr);
        EXPECT_TRUE(Holds(q, std::min(c.from, c.to), 7));
        Fill(q, c.to, 9);  // the whole new size is writable
        EXPECT_EQ(Alloc(a, q, c.to, 0), nullptr);
    }
}

TEST(LuaAllocatorTest, LiveBlocksNeverOverlapAndFreedOnesAreReused)
{
    LuaAllocator a;
    std::vector<std::pair<void*, size_t>> live;
    for (size_t i = 0; i < 20000; ++i)
    {
        const size_t size = 1 + (i * 37) % 300;
        void* p = Alloc(a, nullptr, 0, size);
        Fill(p, size, static_cast<uint8_t>(i));
        live.emplace_back(p, size);
    }
    for (size_t i = 0; i < live.size(); ++i)
    {
        ASSERT_TRUE(Holds(live[i].first, live[i].second, static_cast<uint8_t>(i))) << i;
    }
    // A freed 48-byte block is what the next request of its class gets (under AddressSanitizer
    // every block is malloc's).
    void* p = Alloc(a, nullptr, 0, 48);
    Alloc(a, p, 48, 0);
    void* again = Alloc(a, nullptr, 0, 40);
    if (LuaAllocator::kPooled)
    {
        EXPECT_EQ(again, p);
    }
    Alloc(a, again, 40, 0);
    for (auto& [block, size] : live)
    {
        Alloc(a, block, size, 0);
    }
}

TEST(LuaAllocatorTest, AVmRunsAndCollectsOnIt)
{
    Script::LuaEnv env;
    env.DoString(
        "local t = {} for i = 1, 100000 do t[i % 1000] = {i, tostring(i)} end "
        "collectgarbage() s = 0 for k, v in pairs(t) do s = s + v[1] end");
    // Each slot holds the last of its residue: 99001 to 100000.
    EXPECT_EQ(env.GetGlobal<int64_t>("s"), 99500500);
}

}  // namespace
