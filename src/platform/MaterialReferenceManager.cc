// MaterialReferenceManager: first registration wins; fields found by name.
#include "platform/MaterialReferenceManager.h"

namespace Platform
{

MaterialReferenceManager& MaterialReferenceManager::instance()
{
    static MaterialReferenceManager s_Instance;
    return s_Instance;
}

void MaterialReferenceManager::AddSpriteAsset(TMP_SpriteAsset* spriteAsset)
{
    if (spriteAsset == nullptr)
    {
        return;
    }
    MaterialReferenceManager& manager = instance();
    const int hashCode = spriteAsset->hashCode();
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
    return field == kSpriteAssetLookupField && m_Removed.count(field) == 0 ? &m_SpriteAssetReferenceLookup
                                                                           : nullptr;
}

MaterialReferenceManager::MaterialLookup* MaterialReferenceManager::FindMaterialLookup(std::string_view field)
{
    return field == kMaterialLookupField && m_Removed.count(field) == 0 ? &m_FontMaterialReferenceLookup
                                                                        : nullptr;
}

}  // namespace Platform
