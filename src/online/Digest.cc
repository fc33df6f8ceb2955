// Digest: one-shot EVP_Digest calls.
#include "kestrel/online/Digest.h"

#include <openssl/evp.h>

#include "kestrel/framework/core/Exceptions.h"

namespace KTOV_Lumen::Slot
{

namespace
{

// N must be the digest size of md: a different length fails instead of returning a cut or
// zero-padded array.
template <size_t N>
std::array<uint8_t, N> Run(const EVP_MD* md, std::span<const uint8_t> bytes)
{
    std::array<uint8_t, N> out{};
    unsigned int length = 0;
    static const uint8_t kEmpty = 0;
    // An empty span may have a null data pointer, so a real byte is passed with size 0, which
    // gives the digest of empty input.
    if (EVP_Digest(bytes.empty() ? &kEmpty : bytes.data(), bytes.size(), out.data(), &length, md, nullptr) !=
            1 ||
        length != N)
    {
        throw VEX::Kestrel::Core::InvalidOperationException("The digest could not be computed.");
    }
    return out;
}

}  // namespace

std::array<uint8_t, 32> Digest::Sha256(std::span<const uint8_t> bytes)
{
    return Run<32>(EVP_sha256(), bytes);
}

std::array<uint8_t, 16> Digest::Md5(std::span<const uint8_t> bytes)
{
    return Run<16>(EVP_md5(), bytes);
}

std::string Digest::Hex(std::span<const uint8_t> bytes, bool upperCase)
{
    const char* digits = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (uint8_t b : bytes)
    {
        // The high half comes first, so 0x3C becomes "3c", and each byte gives exactly two
        // characters.
        text.push_back(digits[b >> 4]);
        text.push_back(digits[b & 15]);
    }
    return text;
}

}  // namespace KTOV_Lumen::Slot
