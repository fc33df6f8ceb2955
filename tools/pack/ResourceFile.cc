// ResourceFile: head then container.
#include "pack/ResourceFile.h"

#include <cstdint>

#include "kestrel/framework/core/Exceptions.h"

namespace Pack
{

// Puts the head in front of an unchanged copy of the container, once the length is known to fit
// the head's four bytes.
std::vector<uint8_t> ResourceFile::Make(std::span<const uint8_t> container)
{
    if (container.size() > UINT32_MAX)
    {
        throw VEX::Kestrel::Core::FormatException("An asset bundle is larger than 4 GiB.");
    }
    std::vector<uint8_t> file(std::begin(kMagic), std::end(kMagic));
    const auto length = static_cast<uint32_t>(container.size());
    for (int i = 0; i < 4; ++i)
    {
        // Low byte first: a length of 0x1234 is stored as 34 12 00 00.
        file.push_back(static_cast<uint8_t>(length >> (8 * i)));
    }
    file.insert(file.end(), container.begin(), container.end());
    return file;
}

}  // namespace Pack
