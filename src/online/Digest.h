// Digest: SHA-256 and MD5 over OpenSSL, and hex text of digests, for the request signatures.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace KTOV_Lumen::Slot
{

class Digest
{
public:
    Digest() = delete;

    static std::array<uint8_t, 32> Sha256(std::span<const uint8_t> bytes);
    static std::array<uint8_t, 16> Md5(std::span<const uint8_t> bytes);
    static std::string Hex(std::span<const uint8_t> bytes, bool upperCase);
};

}  // namespace KTOV_Lumen::Slot
