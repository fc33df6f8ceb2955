// Utility::BitConverter: primitive values as their little-endian bytes, into a per-thread scratch
// array or into a caller's buffer.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace VEX::Kestrel::Core::Utility
{

// The one-argument forms return the calling thread's scratch array of the value's width: the same
// array for every call of that width on that thread, so the next call overwrites it. The buffer
// forms fail for "buffer" when none is given and for "offset" when it is negative or the value's
// bytes do not fit from there; nothing is written then. char is the 16-bit code unit.
class BitConverter
{
public:
    static const std::vector<uint8_t>& GetBytes(bool value);
    static const std::vector<uint8_t>& GetBytes(char16_t value);
    static const std::vector<uint8_t>& GetBytes(int16_t value);
    static const std::vector<uint8_t>& GetBytes(uint16_t value);
    static const std::vector<uint8_t>& GetBytes(int32_t value);
    static const std::vector<uint8_t>& GetBytes(uint32_t value);
    static const std::vector<uint8_t>& GetBytes(int64_t value);
    static const std::vector<uint8_t>& GetBytes(uint64_t value);
    static const std::vector<uint8_t>& GetBytes(float value);
    static const std::vector<uint8_t>& GetBytes(double value);

    static void GetBytes(bool value, std::span<uint8_t> buffer, int offset);
    static void GetBytes(char16_t value, std::span<uint8_t> buffer, int offset);
    static void GetBytes(int16_t value, std::span<uint8_t> buffer, int offset);
    static void GetBytes(uint16_t value, std::span<uint8_t> buffer, int offset);
    static void GetBytes(int32_t value, std::span<uint8_t> buffer, int offset);
    static void GetBytes(uint32_t value, std::span<uint8_t> buffer, int offset);
    static void GetBytes(int64_t value, std::span<uint8_t> buffer, int offset);
    static void GetBytes(uint64_t value, std::span<uint8_t> buffer, int offset);
    static void GetBytes(float value, std::span<uint8_t> buffer, int offset);
    static void GetBytes(double value, std::span<uint8_t> buffer, int offset);

    // The same with a buffer that may be none.
    template <class T>
    static void GetBytes(T value, std::vector<uint8_t>* buffer, int offset)
    {
        if (buffer == nullptr)
        {
            ThrowNullBuffer();
        }
        GetBytes(value, std::span<uint8_t>(*buffer), offset);
    }

private:
    [[noreturn]] static void ThrowNullBuffer();

    static std::vector<uint8_t>& OneByteArray();
    static std::vector<uint8_t>& TwoByteArray();
    static std::vector<uint8_t>& FourByteArray();
    static std::vector<uint8_t>& EightByteArray();
};

}  // namespace VEX::Kestrel::Core::Utility
