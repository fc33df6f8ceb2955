// CRC-32 on AArch64 with the ARMv8 CRC32 instructions (optional in ARMv8.0, so probed at run time).
// Built with a target attribute so the rest of the build needs no architecture flags.
#include "kestrel/framework/core/Crc32Paths.h"

#if defined(__aarch64__)

#include <arm_acle.h>
#include <sys/auxv.h>

#include <cstdint>
#include <cstring>

#ifndef HWCAP_CRC32
#define HWCAP_CRC32 (1 << 7)
#endif

// GCC's arm_acle.h declares the CRC intrinsics for any target; clang's only when the whole file is
// built for CRC, so clang calls its builtins directly.
#if defined(__clang__)
#define KESTREL_CRC_TARGET __attribute__((target("crc")))
#define KESTREL_CRC32B __builtin_arm_crc32b
#define KESTREL_CRC32D __builtin_arm_crc32d
#else
#define KESTREL_CRC_TARGET __attribute__((target("+crc")))
#define KESTREL_CRC32B __crc32b
#define KESTREL_CRC32D __crc32d
#endif

namespace VEX::Kestrel::Core::Algorithm::Crc32Paths
{

KESTREL_CRC_TARGET uint32_t ArmCrc(uint32_t state, const uint8_t* data, size_t size)
{
    while (size > 0 && (reinterpret_cast<uintptr_t>(data) & 7) != 0)
    {
        state = KESTREL_CRC32B(state, *data++);
        --size;
    }
    auto load = [](const uint8_t* p)
    {
        uint64_t v;
        std::memcpy(&v, p, 8);
        return v;
    };
    while (size >= 32)
    {
        state = KESTREL_CRC32D(state, load(data));
        state = KESTREL_CRC32D(state, load(data + 8));
        state = KESTREL_CRC32D(state, load(data + 16));
        state = KESTREL_CRC32D(state, load(data + 24));
        data += 32;
        size -= 32;
    }
    while (size >= 8)
    {
        state = KESTREL_CRC32D(state, load(data));
        data += 8;
        size -= 8;
    }
    while (size > 0)
    {
        state = KESTREL_CRC32B(state, *data++);
        --size;
    }
    return state;
}

bool ArmCrcSupported()
{
    return (getauxval(AT_HWCAP) & HWCAP_CRC32) != 0;
}

}  // namespace VEX::Kestrel::Core::Algorithm::Crc32Paths

#endif
