// KtovRc4: key schedule and keystream on a 256-byte state on the stack.
#include "kestrel/online/KtovRc4.h"

#include <utility>

#include "kestrel/framework/core/Exceptions.h"

namespace Networks
{

// Output is data XOR a keystream derived from pwd: Encrypt allocates the result and hands over to
// Apply, which shuffles a fresh state from the key and then XORs one byte per step, so nothing
// carries over between calls.
std::vector<uint8_t> KtovRc4::Encrypt(std::span<const uint8_t> pwd, std::span<const uint8_t> data)
{
    std::vector<uint8_t> output(data.size());
    Apply(pwd, data, output);
    return output;
}

void KtovRc4::Apply(std::span<const uint8_t> pwd, std::span<const uint8_t> data, std::span<uint8_t> output)
{
    if (pwd.empty())
    {
        throw VEX::Kestrel::Core::ArgumentException("The cipher key must not be empty.", "pwd");
    }
    if (output.size() != data.size())
    {
        throw VEX::Kestrel::Core::ArgumentException("The output must be as long as the data.", "output");
    }
    uint8_t s[256];
    for (int i = 0; i < 256; ++i)
    {
        s[i] = static_cast<uint8_t>(i);
    }
    uint8_t j = 0;
    for (size_t i = 0; i < 256; ++i)
    {
        // A key shorter than 256 bytes repeats, and bytes past the 256th are not read. The modulo
        // is why an empty key is refused first.
        j = static_cast<uint8_t>(j + s[i] + pwd[i % pwd.size()]);
        std::swap(s[i], s[j]);
    }
    uint8_t a = 0;
    uint8_t b = 0;
    for (size_t k = 0; k < data.size(); ++k)
    {
        a = static_cast<uint8_t>(a + 1);
        b = static_cast<uint8_t>(b + s[a]);
        std::swap(s[a], s[b]);
        output[k] = static_cast<uint8_t>(data[k] ^ s[static_cast<uint8_t>(s[a] + s[b])]);
    }
}

}  // namespace Networks
