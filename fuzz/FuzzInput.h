// FuzzInput: the bytes libFuzzer hands a target, as a span and as text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace KestrelFuzz
{

// The game channel's key in the fuzz runs and their seeds; no deployment's key.
inline constexpr const char* kChannelKey = "Fuzz-key-0";

inline std::span<const uint8_t> Bytes(const uint8_t* data, size_t size)
{
    return {data, size};
}

inline std::string_view Text(const uint8_t* data, size_t size)
{
    return {reinterpret_cast<const char*>(data), size};
}

}  // namespace KestrelFuzz
