// CRC-32 on x86-64 by folding 128-byte blocks with carry-less multiplication (two 128-bit lanes
// to an instruction where VPCLMULQDQ is there), then a Barrett reduction to 32 bits. The
// constants are x^n mod P for the fold distances, bit-reflected.
// Built with target attributes so the rest of the build needs no instruction-set flags.
#include "kestrel/framework/core/Crc32Paths.h"

#if defined(__x86_64__)

#include <immintrin.h>

namespace VEX::Kestrel::Core::Algorithm::Crc32Paths
{

namespace
{

#define KESTREL_CRC_TARGET __attribute__((target("pclmul,sse4.1")))
#define KESTREL_CRC_WIDE_TARGET __attribute__((target("vpclmulqdq,avx2,pclmul,sse4.1")))

// Fold distances in bits, as x^(d+32) (low half) and x^(d-32) (high half) mod P, bit-reflected.
KESTREL_CRC_TARGET inline __m128i K1024()
{
    return _mm_set_epi64x(0x14a7fe880, 0x1e88ef372);
}
KESTREL_CRC_TARGET inline __m128i K512()
{
    return _mm_set_epi64x(0x1c6e41596, 0x154442bd4);
}
KESTREL_CRC_TARGET inline __m128i K384()
{
    return _mm_set_epi64x(0x174359406, 0x03db1ecdc);
}
KESTREL_CRC_TARGET inline __m128i K256()
{
    return _mm_set_epi64x(0x15a546366, 0x0f1da05aa);
}
KESTREL_CRC_TARGET inline __m128i K128()
{
    return _mm_set_epi64x(0x0ccaa009e, 0x1751997d0);
}

KESTREL_CRC_TARGET inline __m128i Load(const uint8_t* q)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
}

// Folds acc forward by the distance that k's two halves encode and adds data.
KESTREL_CRC_TARGET inline __m128i Fold(__m128i acc, __m128i k, __m128i data)
{
    __m128i lo = _mm_clmulepi64_si128(acc, k, 0x00);
    __m128i hi = _mm_clmulepi64_si128(acc, k, 0x11);
    return _mm_xor_si128(_mm_xor_si128(lo, hi), data);
}

// From four accumulators over the 64 bytes before p (x0 first) and the size bytes at p (a
// multiple of 16): the 32-bit state. The four fold at once, each by its own distance, so a short
// input does not wait on a chain of folds.
KESTREL_CRC_TARGET inline __attribute__((always_inline)) uint32_t Finish(__m128i x0, __m128i x1, __m128i x2,
                                                                         __m128i x3, const uint8_t* p,
                                                                         size_t size)
{
    const __m128i k128 = K128();
    const __m128i k64 = _mm_set_epi64x(0, 0x163cd6124);
    // Barrett: P' (low) and mu = floor(x^64 / P) (high), reflected.
    const __m128i barrett = _mm_set_epi64x(0x1f7011641, 0x1db710641);
    const __m128i mask32 = _mm_setr_epi32(-1, 0, -1, 0);

    if (size >= 64)
    {
        const __m128i k512 = K512();
        do
        {
            x0 = Fold(x0, k512, Load(p));
            x1 = Fold(x1, k512, Load(p + 16));
            x2 = Fold(x2, k512, Load(p + 32));
            x3 = Fold(x3, k512, Load(p + 48));
            p += 64;
            size -= 64;
        } while (size >= 64);
    }
    __m128i x = _mm_xor_si128(Fold(x0, K384(), Fold(x1, K256(), x3)), Fold(x2, k128, _mm_setzero_si128()));
    while (size >= 16)
    {
        x = Fold(x, k128, Load(p));
        p += 16;
        size -= 16;
    }

    // 128 -> 64 bits.
    __m128i t = _mm_clmulepi64_si128(x, k128, 0x10);
    x = _mm_xor_si128(_mm_srli_si128(x, 8), t);
    // 64 -> 32 bits.
    t = _mm_srli_si128(x, 4);
    x = _mm_clmulepi64_si128(_mm_and_si128(x, mask32), k64, 0x00);
    x = _mm_xor_si128(x, t);
    // Barrett reduction.
    t = _mm_clmulepi64_si128(_mm_and_si128(x, mask32), barrett, 0x10);
    t = _mm_clmulepi64_si128(_mm_and_si128(t, mask32), barrett, 0x00);
    x = _mm_xor_si128(x, t);
    return static_cast<uint32_t>(_mm_extract_epi32(x, 1));
}

// size is a multiple of 16 and at least 64.
KESTREL_CRC_TARGET uint32_t FoldBlocks(uint32_t state, const uint8_t* p, size_t size)
{
    __m128i x0 = _mm_xor_si128(Load(p), _mm_cvtsi32_si128(static_cast<int>(state)));
    __m128i x1 = Load(p + 16);
    __m128i x2 = Load(p + 32);
    __m128i x3 = Load(p + 48);
    if (size >= 256)
    {
        // Eight accumulators over 128-byte blocks, then folded into four.
        const __m128i k1024 = K1024();
        __m128i x4 = Load(p + 64);
        __m128i x5 = Load(p + 80);
        __m128i x6 = Load(p + 96);
        __m128i x7 = Load(p + 112);
        p += 128;
        size -= 128;
        while (size >= 128)
        {
            x0 = Fold(x0, k1024, Load(p));
            x1 = Fold(x1, k1024, Load(p + 16));
            x2 = Fold(x2, k1024, Load(p + 32));
            x3 = Fold(x3, k1024, Load(p + 48));
            x4 = Fold(x4, k1024, Load(p + 64));
            x5 = Fold(x5, k1024, Load(p + 80));
            x6 = Fold(x6, k1024, Load(p + 96));
            x7 = Fold(x7, k1024, Load(p + 112));
            p += 128;
            size -= 128;
        }
        const __m128i k512 = K512();
        x0 = Fold(x0, k512, x4);
        x1 = Fold(x1, k512, x5);
        x2 = Fold(x2, k512, x6);
        x3 = Fold(x3, k512, x7);
        return Finish(x0, x1, x2, x3, p, size);
    }
    return Finish(x0, x1, x2, x3, p + 64, size - 64);
}

KESTREL_CRC_WIDE_TARGET inline __m256i Load256(const uint8_t* q)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q));
}

KESTREL_CRC_WIDE_TARGET inline __m256i Fold256(__m256i acc, __m256i k, __m256i data)
{
    __m256i lo = _mm256_clmulepi64_epi128(acc, k, 0x00);
    __m256i hi = _mm256_clmulepi64_epi128(acc, k, 0x11);
    return _mm256_xor_si256(_mm256_xor_si256(lo, hi), data);
}

// The same folds two lanes to an instruction: eight 128-bit accumulators in four registers.
// size is a multiple of 16 and at least 256.
KESTREL_CRC_WIDE_TARGET uint32_t FoldBlocksWide(uint32_t state, const uint8_t* p, size_t size)
{
    const __m256i k1024 = _mm256_broadcastsi128_si256(K1024());
    __m256i y0 =
        _mm256_xor_si256(Load256(p), _mm256_zextsi128_si256(_mm_cvtsi32_si128(static_cast<int>(state))));
    __m256i y1 = Load256(p + 32);
    __m256i y2 = Load256(p + 64);
    __m256i y3 = Load256(p + 96);
    p += 128;
    size -= 128;
    while (size >= 128)
    {
        y0 = Fold256(y0, k1024, Load256(p));
        y1 = Fold256(y1, k1024, Load256(p + 32));
        y2 = Fold256(y2, k1024, Load256(p + 64));
        y3 = Fold256(y3, k1024, Load256(p + 96));
        p += 128;
        size -= 128;
    }
    // Lanes 0-3 are in y0, y1; lanes 4-7 in y2, y3: fold the first half onto the second.
    const __m256i k512 = _mm256_broadcastsi128_si256(K512());
    y0 = Fold256(y0, k512, y2);
    y1 = Fold256(y1, k512, y3);
    return Finish(_mm256_castsi256_si128(y0), _mm256_extracti128_si256(y0, 1), _mm256_castsi256_si128(y1),
                  _mm256_extracti128_si256(y1, 1), p, size);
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
    return size == 0 ? state : Slicing16(state, data, size);
}

uint32_t Vpclmul(uint32_t state, const uint8_t* data, size_t size)
{
    if (size >= 64)
    {
        size_t blocks = size & ~static_cast<size_t>(15);
        state = blocks >= 256 ? FoldBlocksWide(state, data, blocks) : FoldBlocks(state, data, blocks);
        data += blocks;
        size -= blocks;
    }
    return size == 0 ? state : Slicing16(state, data, size);
}

bool VpclmulSupported()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("vpclmulqdq") && __builtin_cpu_supports("avx2") &&
           __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
}

bool PclmulSupported()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
}

}  // namespace VEX::Kestrel::Core::Algorithm::Crc32Paths

#endif
