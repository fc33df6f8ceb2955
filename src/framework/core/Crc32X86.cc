// CRC-32 on x86-64 by folding 128-byte blocks with carry-less multiplication, then a Barrett
// reduction to 32 bits. The constants are x^n mod P for the fold distances, bit-reflected.
// Built with target attributes so the rest of the build needs no instruction-set flags.
#include "framework/core/Crc32Paths.h"

#if defined(__x86_64__)

#include <immintrin.h>

namespace VEX::Kestrel::Core::Algorithm::Crc32Paths
{

namespace
{

#define KESTREL_CRC_TARGET __attribute__((target("pclmul,sse4.1")))

// Folds acc forward by the distance that k's two halves encode and adds data.
KESTREL_CRC_TARGET inline __m128i Fold(__m128i acc, __m128i k, __m128i data)
{
    __m128i lo = _mm_clmulepi64_si128(acc, k, 0x00);
    __m128i hi = _mm_clmulepi64_si128(acc, k, 0x11);
    return _mm_xor_si128(_mm_xor_si128(lo, hi), data);
}

KESTREL_CRC_TARGET uint32_t FoldBlocks(uint32_t state, const uint8_t* p, size_t size)
{
    // Fold distances of 8, 4 and 1 x 128 bits: x^(d+32) (low half) and x^(d-32) (high half).
    const __m128i k1024 = _mm_set_epi64x(0x14a7fe880, 0x1e88ef372);
    const __m128i k512 = _mm_set_epi64x(0x1c6e41596, 0x154442bd4);
    const __m128i k128 = _mm_set_epi64x(0x0ccaa009e, 0x1751997d0);
    const __m128i k64 = _mm_set_epi64x(0, 0x163cd6124);
    // Barrett: P' (low) and mu = floor(x^64 / P) (high), reflected.
    const __m128i barrett = _mm_set_epi64x(0x1f7011641, 0x1db710641);
    const __m128i mask32 = _mm_setr_epi32(-1, 0, -1, 0);

    auto load = [](const uint8_t* q) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(q)); };

    __m128i x[8];
    x[0] = _mm_xor_si128(load(p), _mm_cvtsi32_si128(static_cast<int>(state)));
    if (size >= 128)
    {
        for (int i = 1; i < 8; ++i)
        {
            x[i] = load(p + 16 * i);
        }
        p += 128;
        size -= 128;
        while (size >= 128)
        {
            for (int i = 0; i < 8; ++i)
            {
                x[i] = Fold(x[i], k1024, load(p + 16 * i));
            }
            p += 128;
            size -= 128;
        }
        for (int i = 0; i < 4; ++i)
        {
            x[i] = Fold(x[i], k512, x[i + 4]);
        }
    }
    else
    {
        for (int i = 1; i < 4; ++i)
        {
            x[i] = load(p + 16 * i);
        }
        p += 64;
        size -= 64;
    }
    if (size >= 64)
    {
        for (int i = 0; i < 4; ++i)
        {
            x[i] = Fold(x[i], k512, load(p + 16 * i));
        }
        p += 64;
        size -= 64;
    }
    __m128i x0 = Fold(x[0], k128, x[1]);
    x0 = Fold(x0, k128, x[2]);
    x0 = Fold(x0, k128, x[3]);
    while (size >= 16)
    {
        x0 = Fold(x0, k128, load(p));
        p += 16;
        size -= 16;
    }

    // 128 -> 64 bits.
    __m128i t = _mm_clmulepi64_si128(x0, k128, 0x10);
    x0 = _mm_xor_si128(_mm_srli_si128(x0, 8), t);
    // 64 -> 32 bits.
    t = _mm_srli_si128(x0, 4);
    x0 = _mm_clmulepi64_si128(_mm_and_si128(x0, mask32), k64, 0x00);
    x0 = _mm_xor_si128(x0, t);
    // Barrett reduction.
    t = _mm_clmulepi64_si128(_mm_and_si128(x0, mask32), barrett, 0x10);
    t = _mm_clmulepi64_si128(_mm_and_si128(t, mask32), barrett, 0x00);
    x0 = _mm_xor_si128(x0, t);
    return static_cast<uint32_t>(_mm_extract_epi32(x0, 1));
}

}  // namespace

uint32_t Pclmul(uint32_t state, const uint8_t* data, size_t size)
{
    if (size >= 64)
    {
        size_t blocks = size & ~static_cast<size_t>(15);
        state = FoldBlocks(state, data, blocks);
        data += blocks;
        size -= blocks;
    }
    return Slicing16(state, data, size);
}

bool PclmulSupported()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
}

}  // namespace VEX::Kestrel::Core::Algorithm::Crc32Paths

#endif
