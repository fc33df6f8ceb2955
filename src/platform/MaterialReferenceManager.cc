// MaterialReferenceManager: first registration wins; fields found by name.
#include "kestrel/platform/MaterialReferenceManager.h"

#include "kestrel/engine/object/GlobalState.h"

namespace Platform
{

namespace
{

// Initialising this constant is what makes the Join call run, before any caller needs the
// registry. Reset goes through instance(), so it does not depend on the order in which static
// objects are built.
[[maybe_unused]] const bool s_Joined = ::Engine::GlobalState::Join(&MaterialReferenceManager::Reset);

}  // namespace

MaterialReferenceManager& MaterialReferenceManager::instance()
{
    static MaterialReferenceManager s_Instance;
    return s_Instance;
}

void MaterialReferenceManager::Reset()
{
    // Only the contents go; the instance and its maps stay, so pointers from the two Find methods
    // remain valid and see empty maps.
    MaterialReferenceManager& manager = instance();
    manager.m_SpriteAssetReferenceLookup.clear();
    manager.m_FontMaterialReferenceLookup.clear();
    manager.m_Removed.clear();
}

void MaterialReferenceManager::AddSpriteAsset(TMP_SpriteAsset* spriteAsset)
{
    if (spriteAsset == nullptr)
    {
        return;
    }
    MaterialReferenceManager& manager = instance();
    const int hashCode = spriteAsset->hashCode();
    // The sprite map alone decides whether a code is taken. If assets A and then B both have hash
    // code 7, B stops here and both maps keep A's entries.
    if (manager.m_SpriteAssetReferenceLookup.count(hashCode) != 0)
    {
        return;
    }
    manager.m_SpriteAssetReferenceLookup[hashCode] = spriteAsset;
    manager.m_FontMaterialReferenceLookup[hashCode] = spriteAsset->material;
}

MaterialReferenceManager::SpriteAssetLookup* MaterialReferenceManager::FindSpriteAssetLookup(
    std::string_view field)
{
    // The name is compared by content, and the set's transparent std::less<> lets count take the
    // string_view without building a string.
    return field == kSpriteAssetLookupField && m_Removed.count(field) == 0 ? &m_SpriteAssetReferenceLookup
                                                                           : nullptr;
}

MaterialReferenceManager::MaterialLookup* MaterialReferenceManager::FindMaterialLookup(std::string_view field)
{
    return field == kMaterialLookupField && m_Removed.count(field) == 0 ? &m_FontMaterialReferenceLookup
                                                                        : nullptr;
}

}  // namespace Platform
