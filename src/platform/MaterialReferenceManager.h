// MaterialReferenceManager: stands in for the text-rendering package's (TextMesh Pro) registry of
// the sprite assets and materials that texts refer to by hash code.
#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>

#include "kestrel/engine/object/Ref.h"
#include "kestrel/platform/TMP_SpriteAsset.h"

namespace Platform
{

// One instance for the process, as in the package. Adding a sprite asset keeps whatever is
// registered under its hash code already. The package keeps its registries in private fields;
// FindSpriteAssetLookup and FindMaterialLookup stand for reading them by reflection. Main thread
// only.
class MaterialReferenceManager
{
public:
    using SpriteAssetLookup = std::map<int, ::Engine::Ref<TMP_SpriteAsset>>;
    using MaterialLookup = std::map<int, ::Engine::Ref<::Engine::Object>>;

    // The package's names of the two private fields.
    static constexpr const char* kSpriteAssetLookupField = "m_SpriteAssetReferenceLookup";
    static constexpr const char* kMaterialLookupField = "m_FontMaterialReferenceLookup";

    static MaterialReferenceManager& instance();

    // Registers the sprite asset and its material under the asset's hash code, unless that code
    // is taken; nothing for none.
    static void AddSpriteAsset(TMP_SpriteAsset* spriteAsset);

    // The registry held in the private field of that name; null when the package has no such
    // field.
    SpriteAssetLookup* FindSpriteAssetLookup(std::string_view field);
    MaterialLookup* FindMaterialLookup(std::string_view field);

    // Tests: a version of the package without that field.
    void RemoveField(std::string_view field) { m_Removed.insert(std::string(field)); }
    // Empty registries and every field there, as at start (Engine::GlobalState::Reset).
    static void Reset();

private:
    MaterialReferenceManager() = default;

    SpriteAssetLookup m_SpriteAssetReferenceLookup;
    MaterialLookup m_FontMaterialReferenceLookup;
    std::set<std::string, std::less<>> m_Removed;
};

}  // namespace Platform
