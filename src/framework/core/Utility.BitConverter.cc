// BitConverter: values are written byte by byte from the least significant end, so the result is
// little-endian on any processor.
#include "kestrel/framework/core/Utility.BitConverter.h"

#include <bit>

#include "kestrel/framework/core/Exceptions.h"

namespace VEX::Kestrel::Core::Utility
{

namespace
{

// Turns each value into an unsigned integer of its own width and stores the bytes lowest first, in
// a per-thread vector or in a caller's span. The public overloads only choose the width and the
// conversion; the helpers here do the work. Store checks no bounds: StoreChecked tests the range
// before calling it, and StoreScratch relies on a vector that Scratch made exactly Width bytes
// long.
template <int Width, class U>
void Store(U bits, uint8_t* out)
{
    for (int i = 0; i < Width; ++i)
    {
        // 0x1234 with Width 2 is stored as 34 12. The shift works on the value, not on its memory,
        // so the processor's byte order plays no part.
        out[i] = static_cast<uint8_t>(bits >> (8 * i));
    }
}

template <int Width, class U>
void StoreChecked(U bits, std::span<uint8_t> buffer, int offset)
{
    // The size is compared with Width before the subtraction, which is unsigned and would wrap for
    // a shorter buffer. With 8 bytes and Width 4, offsets 0 to 4 pass and 5 throws.
    if (offset < 0 || buffer.size() < static_cast<size_t>(Width) ||
        static_cast<size_t>(offset) > buffer.size() - static_cast<size_t>(Width))
    {
        throw ArgumentOutOfRangeException("offset");
    }
    Store<Width>(bits, buffer.data() + offset);
}

// Hands back the same vector it was given, so the result is a view of shared scratch: an int32_t
// and a float converted on one thread land in the same array.
template <int Width, class U>
const std::vector<uint8_t>& StoreScratch(U bits, std::vector<uint8_t>& scratch)
{
    Store<Width>(bits, scratch.data());
    return scratch;
}

// Made on first use in each thread.
template <size_t Width>
std::vector<uint8_t>& Scratch()
{
    // The parentheses matter: they make Width zero bytes, while braces would make a single element
    // holding the number Width.
    thread_local std::vector<uint8_t> s_Array(Width);
    return s_Array;
}

}  // namespace

std::vector<uint8_t>& BitConverter::OneByteArray()
{
    return Scratch<1>();
}

std::vector<uint8_t>& BitConverter::TwoByteArray()
{
    return Scratch<2>();
}

std::vector<uint8_t>& BitConverter::FourByteArray()
{
    return Scratch<4>();
}

std::vector<uint8_t>& BitConverter::EightByteArray()
{
    return Scratch<8>();
}

void BitConverter::ThrowNullBuffer()
{
    throw ArgumentNullException("buffer");
}

const std::vector<uint8_t>& BitConverter::GetBytes(bool value)
{
    // A bool becomes exactly 1 or 0.
    return StoreScratch<1>(uint8_t{value ? uint8_t(1) : uint8_t(0)}, OneByteArray());
}
const std::vector<uint8_t>& BitConverter::GetBytes(char16_t value)
{
    return StoreScratch<2>(static_cast<uint16_t>(value), TwoByteArray());
}
const std::vector<uint8_t>& BitConverter::GetBytes(int16_t value)
{
    // The cast to unsigned keeps the two's complement bits: -2 becomes 0xFFFE and is stored as FE
    // FF.
    return StoreScratch<2>(static_cast<uint16_t>(value), TwoByteArray());
}
const std::vector<uint8_t>& BitConverter::GetBytes(uint16_t value)
{
    return StoreScratch<2>(value, TwoByteArray());
}
const std::vector<uint8_t>& BitConverter::GetBytes(int32_t value)
{
    return StoreScratch<4>(static_cast<uint32_t>(value), FourByteArray());
}
const std::vector<uint8_t>& BitConverter::GetBytes(uint32_t value)
{
    return StoreScratch<4>(value, FourByteArray());
}
const std::vector<uint8_t>& BitConverter::GetBytes(int64_t value)
{
    return StoreScratch<8>(static_cast<uint64_t>(value), EightByteArray());
}
const std::vector<uint8_t>& BitConverter::GetBytes(uint64_t value)
{
    return StoreScratch<8>(value, EightByteArray());
}
const std::vector<uint8_t>& BitConverter::GetBytes(float value)
{
    // bit_cast keeps the bit pattern, where a static_cast would convert the number. 1.0f is
    // 0x3F800000, stored as 00 00 80 3F.
    return StoreScratch<4>(std::bit_cast<uint32_t>(value), FourByteArray());
}
const std::vector<uint8_t>& BitConverter::GetBytes(double value)
{
    return StoreScratch<8>(std::bit_cast<uint64_t>(value), EightByteArray());
}

void BitConverter::GetBytes(bool value, std::span<uint8_t> buffer, int offset)
{
    StoreChecked<1>(uint8_t{value ? uint8_t(1) : uint8_t(0)}, buffer, offset);
}
void BitConverter::GetBytes(char16_t value, std::span<uint8_t> buffer, int offset)
{
    StoreChecked<2>(static_cast<uint16_t>(value), buffer, offset);
}
void BitConverter::GetBytes(int16_t value, std::span<uint8_t> buffer, int offset)
{
    StoreChecked<2>(static_cast<uint16_t>(value), buffer, offset);
}
void BitConverter::GetBytes(uint16_t value, std::span<uint8_t> buffer, int offset)
{
    StoreChecked<2>(value, buffer, offset);
}
void BitConverter::GetBytes(int32_t value, std::span<uint8_t> buffer, int offset)
{
    StoreChecked<4>(static_cast<uint32_t>(value), buffer, offset);
}
void BitConverter::GetBytes(uint32_t value, std::span<uint8_t> buffer, int offset)
{
    StoreChecked<4>(value, buffer, offset);
}
void BitConverter::GetBytes(int64_t value, std::span<uint8_t> buffer, int offset)
{
    StoreChecked<8>(static_cast<uint64_t>(value), buffer, offset);
}
void BitConverter::GetBytes(uint64_t value, std::span<uint8_t> buffer, int offset)
{
    StoreChecked<8>(value, buffer, offset);
}
void BitConverter::GetBytes(float value, std::span<uint8_t> buffer, int offset)
{
    StoreChecked<4>(std::bit_cast<uint32_t>(value), buffer, offset);
}
void BitConverter::GetBytes(double value, std::span<uint8_t> buffer, int offset)
{
    // The bits are computed first, but StoreChecked throws before the first byte is written, so a
    // failed call leaves the buffer as it was.
    StoreChecked<8>(std::bit_cast<uint64_t>(value), buffer, offset);
}

}  // namespace VEX::Kestrel::Core::Utility
