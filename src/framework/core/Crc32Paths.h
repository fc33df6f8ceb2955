// The CRC-32 update routines behind Crc32, one per instruction set, chosen once at run time.
// Internal to the core; the tests reach every routine through All().
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace VEX::Kestrel::Core::Algorithm::Crc32Paths
{

// Advances a CRC state (not complemented) over size bytes.
using UpdateFn = uint32_t (*)(uint32_t state, const uint8_t* data, size_t size);

// One lookup per byte: the reference every other routine must equal.
uint32_t Bytewise(uint32_t state, const uint8_t* data, size_t size);
// Sixteen table lookups per 16 bytes; portable.
uint32_t Slicing16(uint32_t state, const uint8_t* data, size_t size);

#if defined(__x86_64__)
// Folding with carry-less multiplication (PCLMULQDQ, SSE4.1).
uint32_t Pclmul(uint32_t state, const uint8_t* data, size_t size);
bool PclmulSupported();
// The same folds on 256-bit registers (VPCLMULQDQ, AVX2) for inputs of 256 bytes and more.
uint32_t Vpclmul(uint32_t state, const uint8_t* data, size_t size);
bool VpclmulSupported();
#endif

#if defined(__aarch64__)
// The ARMv8 CRC32 instructions.
uint32_t ArmCrc(uint32_t state, const uint8_t* data, size_t size);
bool ArmCrcSupported();
#endif

struct Path
{
    const char* name;
    UpdateFn update;
    bool supported;  // whether this processor can run it
};

// Every routine built in, slowest first.
std::span<const Path> All();
// The fastest routine this processor supports.
UpdateFn Best();

}  // namespace VEX::Kestrel::Core::Algorithm::Crc32Paths
