// TMP_SpriteAsset: the data, the name's hash code, and the built-in resource loader of the type.
#include "kestrel/platform/TMP_SpriteAsset.h"

#include <memory>

#include "kestrel/engine/assets/Resources.h"

namespace Platform
{

namespace
{

// Lives in this file with the destructor, the type's key function: whatever names the type links
// this file and so gets the loader.
[[maybe_unused]] const bool s_LoaderRegistered = []
{
    ::Engine::Resources::RegisterLoader<TMP_SpriteAsset>(
        {TMP_SpriteAsset::kResourceExtension}, [](const std::string& name, std::vector<uint8_t> bytes)
        { return std::make_unique<TMP_SpriteAsset>(name, std::move(bytes)); });
    return true;
}();

}  // namespace

TMP_SpriteAsset::TMP_SpriteAsset(std::string name, std::vector<uint8_t> data)
    : Object(std::move(name)), m_HashCode(HashCodeOf(this->name())), m_Data(std::move(data))
{
}

TMP_SpriteAsset::~TMP_SpriteAsset() = default;

int TMP_SpriteAsset::HashCodeOf(std::string_view name)
{
    uint32_t hash = 0;
    for (char c : name)
    {
        hash = hash * 31u + static_cast<unsigned char>(c);
    }
    return static_cast<int>(hash);
}

}  // namespace Platform
