// KtovRc4: the RC4 cipher of the game channel's payloads, keyed afresh for every payload.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace Networks
{

// Standard RC4 with no keystream bytes dropped; encrypting and decrypting are the same
// operation. This is the game server's wire format, not protection: confidentiality needs TLS.
class KtovRc4
{
public:
    KtovRc4() = delete;

    // A new array of data's length. An empty key fails for "pwd".
    static std::vector<uint8_t> Encrypt(std::span<const uint8_t> pwd, std::span<const uint8_t> data);
    static std::vector<uint8_t> Decrypt(std::span<const uint8_t> pwd, std::span<const uint8_t> data)
    {
        return Encrypt(pwd, data);
    }
    // The same into output (of data's length; may be data itself), without allocating.
    static void Apply(std::span<const uint8_t> pwd, std::span<const uint8_t> data, std::span<uint8_t> output);
};

}  // namespace Networks
