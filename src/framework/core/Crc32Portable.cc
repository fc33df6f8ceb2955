// The table-driven CRC-32 routines and the choice among all routines.
#include <bit>
#include <cstring>

#include "kestrel/framework/core/Crc32.h"
#include "kestrel/framework/core/Crc32Paths.h"

namespace VEX::Kestrel::Core::Algorithm::Crc32Paths
{

namespace
{

using Table16 = std::array<std::array<uint32_t, 256>, 16>;

// Table k advances a byte followed by k zero bytes, so 16 bytes fold in with 16 independent lookups.
constexpr Table16 MakeSlicingTables()
{
    Table16 t{};
    t[0] = Crc32::Crc32Tab;
    // Each table comes from the one before by pushing its entries through one more zero byte, so
    // the tables must be filled in rising order of k.
    for (int k = 1; k < 16; ++k)
    {
        for (int i = 0; i < 256; ++i)
        {
            uint32_t prev = t[k - 1][i];
            t[k][i] = (prev >> 8) ^ Crc32::Crc32Tab[prev & 0xFF];
        }
    }
    return t;
}

// Built at compile time, so it is ready before any static initializer can ask for a checksum; it
// takes 16 * 256 * 4 bytes, or 16 KiB.
constexpr Table16 s_Slicing = MakeSlicingTables();

inline uint32_t Load32(const uint8_t* p)
{
    uint32_t v;
    // Copying with memcpy allows any alignment of p, which a cast to uint32_t* would not.
    std::memcpy(&v, p, 4);
    return v;
}

}  // namespace

uint32_t Bytewise(uint32_t state, const uint8_t* data, size_t size)
{
    for (size_t i = 0; i < size; ++i)
    {
        // The low byte of the state meets the next input byte. From state 0xFFFFFFFF, byte 0x61
        // picks entry 0x9E, which is combined with 0x00FFFFFF.
        state = Crc32::Crc32Tab[(state ^ data[i]) & 0xFF] ^ (state >> 8);
    }
    return state;
}

uint32_t Slicing16(uint32_t state, const uint8_t* data, size_t size)
{
    // The lookups take the lowest byte of each loaded word as the first in memory, which holds
    // only on little-endian processors; others take the bytewise loop for the whole input.
    if constexpr (std::endian::native == std::endian::little)
    {
        const auto& t = s_Slicing;
        while (size >= 16)
        {
            // The 32-bit state overlaps only the first four bytes, so b, c and d are used as
            // loaded.
            uint32_t a = Load32(data) ^ state;
            uint32_t b = Load32(data + 4);
            uint32_t c = Load32(data + 8);
            uint32_t d = Load32(data + 12);
            // A byte's table number is the count of bytes after it in the block: 15 for the first,
            // 0 for the last.
            state = t[15][a & 0xFF] ^ t[14][(a >> 8) & 0xFF] ^ t[13][(a >> 16) & 0xFF] ^ t[12][a >> 24] ^
                    t[11][b & 0xFF] ^ t[10][(b >> 8) & 0xFF] ^ t[9][(b >> 16) & 0xFF] ^ t[8][b >> 24] ^
                    t[7][c & 0xFF] ^ t[6][(c >> 8) & 0xFF] ^ t[5][(c >> 16) & 0xFF] ^ t[4][c >> 24] ^
                    t[3][d & 0xFF] ^ t[2][(d >> 8) & 0xFF] ^ t[1][(d >> 16) & 0xFF] ^ t[0][d >> 24];
            data += 16;
            size -= 16;
        }
        // The tail by 8 and 4 bytes: a frame header or a short field is not looked up byte by byte.
        if (size >= 8)
        {
            uint32_t a = Load32(data) ^ state;
            uint32_t b = Load32(data + 4);
            state = t[7][a & 0xFF] ^ t[6][(a >> 8) & 0xFF] ^ t[5][(a >> 16) & 0xFF] ^ t[4][a >> 24] ^
                    t[3][b & 0xFF] ^ t[2][(b >> 8) & 0xFF] ^ t[1][(b >> 16) & 0xFF] ^ t[0][b >> 24];
            data += 8;
            size -= 8;
        }
        if (size >= 4)
        {
            uint32_t a = Load32(data) ^ state;
            state = t[3][a & 0xFF] ^ t[2][(a >> 8) & 0xFF] ^ t[1][(a >> 16) & 0xFF] ^ t[0][a >> 24];
            data += 4;
            size -= 4;
        }
    }
    // At most 3 bytes remain here on little-endian: 31 bytes go as 16, 8, 4 and then 3.
    return Bytewise(state, data, size);
}

std::span<const Path> All()
{
    // The order matters, since Best keeps the last supported entry; a new routine belongs after
    // the slower ones. The processor probes run once, when the table is first built.
    static const Path s_Paths[] = {
        {"bytewise", &Bytewise, true},
        {"slicing16", &Slicing16, true},
#if defined(__x86_64__)
        {"pclmul", &Pclmul, PclmulSupported()},
        {"vpclmul", &Vpclmul, VpclmulSupported()},
#endif
#if defined(__aarch64__)
        {"armcrc", &ArmCrc, ArmCrcSupported()},
#endif
    };
    return s_Paths;
}

UpdateFn Best()
{
    static const UpdateFn s_Best = []
    {
        UpdateFn best = &Slicing16;
        for (const Path& path : All())
        {
            if (path.supported)
            {
                // Overwrites without comparing, so a later supported entry wins: with pclmul
                // supported but not vpclmul, pclmul stays.
                best = path.update;
            }
        }
        return best;
    }();
    return s_Best;
}

}  // namespace VEX::Kestrel::Core::Algorithm::Crc32Paths
