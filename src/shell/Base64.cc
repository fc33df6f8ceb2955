// Base64: EVP_EncodeBlock and EVP_DecodeBlock, with the strict checks DecodeBlock leaves out.
#include "kestrel/shell/Base64.h"

#include <openssl/evp.h>

#include <algorithm>
#include <climits>

namespace KTOV_Lumen::Slot
{

namespace
{

// Converts bytes to Base64 text and back. Encode appends the output piece by piece, while Decode
// checks length, padding and alphabet before OpenSSL sees the text, then cuts off the bytes that
// stand for padding.
bool IsAlphabet(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

}  // namespace

std::string Base64::Encode(std::span<const uint8_t> bytes)
{
    std::string text;
    if (bytes.empty())
    {
        return text;
    }
    size_t done = 0;
    // EVP_EncodeBlock takes an int count; whole 3-byte groups keep the pieces joinable.
    constexpr size_t kChunk = (INT_MAX / 4 / 3) * 3;
    while (done < bytes.size())
    {
        size_t n = std::min(kChunk, bytes.size() - done);
        size_t at = text.size();
        // The extra byte is for the terminator EVP_EncodeBlock writes: 5 bytes need 8 characters,
        // so 9 are reserved and the resize below drops the last.
        text.resize(at + 4 * ((n + 2) / 3) + 1);
        int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data() + at), bytes.data() + done,
                                      static_cast<int>(n));
        text.resize(at + static_cast<size_t>(written));
        done += n;
    }
    return text;
}

std::optional<std::vector<uint8_t>> Base64::Decode(std::string_view text)
{
    std::vector<uint8_t> bytes;
    if (text.empty())
    {
        return bytes;
    }
    if (text.size() % 4 != 0 || text.size() > static_cast<size_t>(INT_MAX))
    {
        return std::nullopt;
    }
    size_t padding = 0;
    if (text.back() == '=')
    {
        // Reading the second-last character is in range because the length is at least 4 here.
        padding = text[text.size() - 2] == '=' ? 2 : 1;
    }
    // An "=" before the padding fails this test, as in "ab=c", and so does whitespace, which
    // EVP_DecodeBlock would trim at the ends.
    for (size_t i = 0; i < text.size() - padding; ++i)
    {
        if (!IsAlphabet(text[i]))
        {
            return std::nullopt;
        }
    }
    bytes.resize(text.size() / 4 * 3);
    int n = EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(text.data()),
                            static_cast<int>(text.size()));
    if (n < 0 || static_cast<size_t>(n) != bytes.size())
    {
        return std::nullopt;
    }
    // EVP_DecodeBlock counts padding as zero bytes: "TQ==" decodes to 3 bytes, of which 1 is kept.
    bytes.resize(bytes.size() - padding);
    return bytes;
}

}  // namespace KTOV_Lumen::Slot
