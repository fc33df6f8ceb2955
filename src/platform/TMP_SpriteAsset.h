// TMP_SpriteAsset: stands in for the sprite asset of the text-rendering package (TextMesh Pro),
// the sheet of inline sprites that texts can show.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kestrel/engine/object/Object.h"
#include "kestrel/engine/object/Ref.h"

namespace Platform
{

// The package's sprite asset as data: its name, the hash code the package derives from the name
// and files it under, and the sheet's material (any engine object; headless nothing is drawn). As
// a built-in resource it is the file "<resource path>.spriteasset" (any bytes); this class
// registers that loader with Engine::Resources. Owned by whoever made it (the resources, a test).
class TMP_SpriteAsset final : public ::Engine::Object
{
public:
    static constexpr const char* kResourceExtension = ".spriteasset";

    explicit TMP_SpriteAsset(std::string name, std::vector<uint8_t> data = {});
    ~TMP_SpriteAsset() override;

    // Assets of the same name share their hash code.
    static int HashCodeOf(std::string_view name);

    int hashCode() const { return m_HashCode; }
    const std::vector<uint8_t>& data() const { return m_Data; }

    ::Engine::Ref<::Engine::Object> material;

private:
    int m_HashCode;
    std::vector<uint8_t> m_Data;
};

}  // namespace Platform
