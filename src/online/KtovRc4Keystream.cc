// KtovRc4Keystream: the key schedule once, the keystream cached, payloads XORed a word at a time.
#include "kestrel/online/KtovRc4Keystream.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "kestrel/framework/core/Exceptions.h"

namespace Networks
{

// Enciphers by XOR with a keystream that is generated once and reused. The constructor runs the
// key schedule into mEnd, and Extend advances mEnd while filling the cache, so mEnd stays the
// state right after the last cached byte. Apply serves ranges inside the published prefix without
// the lock; for others it locks, extends the cache and, past kMaxCached, generates from a copy of
// mEnd.
KtovRc4Keystream::KtovRc4Keystream(std::span<const uint8_t> pwd)
{
    if (pwd.empty())
    {
        throw VEX::Kestrel::Core::ArgumentException("The cipher key must not be empty.", "pwd");
    }
    for (int i = 0; i < 256; ++i)
    {
        mEnd.s[i] = static_cast<uint8_t>(i);
    }
    uint8_t j = 0;
    for (size_t i = 0; i < 256; ++i)
    {
        j = static_cast<uint8_t>(j + mEnd.s[i] + pwd[i % pwd.size()]);
        std::swap(mEnd.s[i], mEnd.s[j]);
    }
}

void KtovRc4Keystream::Generate(State& state, uint8_t* into, size_t count)
{
    uint8_t a = state.i;
    uint8_t b = state.j;
    auto& s = state.s;
    for (size_t k = 0; k < count; ++k)
    {
        a = static_cast<uint8_t>(a + 1);
        uint8_t x = s[a];
        b = static_cast<uint8_t>(b + x);
        uint8_t y = s[b];
        s[a] = y;
        s[b] = x;
        // x + y equals s[a] + s[b] after the swap, also when a == b, since x and y are then the
        // same value.
        into[k] = s[static_cast<uint8_t>(x + y)];
    }
    state.i = a;
    state.j = b;
}

void KtovRc4Keystream::Extend(size_t length)
{
    size_t have = mCached;
    if (length <= have)
    {
        return;
    }
    if (!mKeystream)
    {
        mKeystream.reset(new uint8_t[kMaxCached]);
    }
    // Grow geometrically so a slowly rising payload size does not regenerate every time.
    size_t target = std::min(kMaxCached, std::max(length, have * 2));
    // Only bytes from have on are written, as others may be reading the earlier ones without the
    // lock. With have 1000 and length 1200, target is 2000 and bytes 1000 to 1999 are added.
    Generate(mEnd, mKeystream.get() + have, target - have);
    mCached = target;
    // Stored last: the release pairs with the acquire load in Apply, so a reader that sees target
    // also sees the bytes and the mKeystream pointer.
    mPublished.store(target, std::memory_order_release);
}

namespace
{

void XorInto(const uint8_t* data, const uint8_t* ks, uint8_t* output, size_t n)
{
    size_t k = 0;
    for (; k + 8 <= n; k += 8)
    {
        uint64_t d;
        uint64_t key;
        // memcpy allows unaligned positions, and loading the whole word before storing lets output
        // be data itself.
        std::memcpy(&d, data + k, 8);
        std::memcpy(&key, ks + k, 8);
        d ^= key;
        std::memcpy(output + k, &d, 8);
    }
    for (; k < n; ++k)
    {
        output[k] = static_cast<uint8_t>(data[k] ^ ks[k]);
    }
}

}  // namespace

void KtovRc4Keystream::Apply(std::span<const uint8_t> data, std::span<uint8_t> output, size_t offset)
{
    if (output.size() != data.size())
    {
        throw VEX::Kestrel::Core::ArgumentException("The output must be as long as the data.", "output");
    }
    const size_t n = data.size();
    const size_t end = offset + n;
    if (n == 0)
    {
        return;
    }
    if (end <= mPublished.load(std::memory_order_acquire))
    {
        XorInto(data.data(), mKeystream.get() + offset, output.data(), n);
        return;
    }
    std::lock_guard guard(mLock);
    Extend(std::min(end, kMaxCached));
    // Keystream positions [offset, end): the cached part first.
    const size_t cachedEnd = std::min(end, mCached);
    size_t k = 0;
    if (offset < cachedEnd)
    {
        k = cachedEnd - offset;
        XorInto(data.data(), mKeystream.get() + offset, output.data(), k);
    }
    if (k < n)
    {
        // Past the cache: go on from the state after it, skipping to the position wanted.
        State state = mEnd;
        uint8_t block[4096];
        size_t position = mCached;
        // Runs only when offset lies beyond the cache. With mCached 4194304 and offset 4200000,
        // 5696 bytes are generated and dropped, in blocks of 4096 and 1600.
        while (position < offset + k)
        {
            size_t m = std::min(sizeof block, offset + k - position);
            Generate(state, block, m);
            position += m;
        }
        while (k < n)
        {
            size_t m = std::min(sizeof block, n - k);
            Generate(state, block, m);
            for (size_t t = 0; t < m; ++t)
            {
                output[k + t] = static_cast<uint8_t>(data[k + t] ^ block[t]);
            }
            k += m;
        }
    }
}

}  // namespace Networks
