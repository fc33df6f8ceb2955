// Base64: the standard alphabet (A-Z a-z 0-9 + /) with "=" padding and no line breaks, over
// OpenSSL, for the HTTP bodies, the signatures and the deployment settings.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace KTOV_Lumen::Slot
{

class Base64
{
public:
    Base64() = delete;

    static std::string Encode(std::span<const uint8_t> bytes);
    // Nothing unless text is canonical Base64: a multiple of 4 characters of the alphabet, with
    // at most two "=" at the end.
    static std::optional<std::vector<uint8_t>> Decode(std::string_view text);
};

}  // namespace KTOV_Lumen::Slot
