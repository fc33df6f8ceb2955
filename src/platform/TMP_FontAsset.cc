// TMP_FontAsset: the data, and the built-in resource loader of the type.
#include "kestrel/platform/TMP_FontAsset.h"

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
    ::Engine::Resources::RegisterLoader<TMP_FontAsset>(
        {TMP_FontAsset::kResourceExtension}, [](const std::string& name, std::vector<uint8_t> bytes)
        { return std::make_unique<TMP_FontAsset>(name, std::move(bytes)); });
    return true;
}();

}  // namespace

TMP_FontAsset::TMP_FontAsset(std::string name, std::vector<uint8_t> data)
    : Object(std::move(name)), m_Data(std::move(data))
{
}

TMP_FontAsset::~TMP_FontAsset() = default;

}  // namespace Platform
