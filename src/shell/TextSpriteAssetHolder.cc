// TextSpriteAssetHolder: the registries looked up once, then remove and add per asset.
#include "kestrel/shell/TextSpriteAssetHolder.h"

#include <string>

#include "kestrel/engine/object/GlobalState.h"
#include "kestrel/framework/core/Exceptions.h"

namespace KTOV_Lumen::Slot
{

using ::Platform::MaterialReferenceManager;

// Puts a scene's sprite assets into the text package's registries, each taking the place of an
// earlier entry with its hash code. The first Awake of a run finds the two registries and stores
// them in statics that all holders share; every Awake then erases and adds for its own list.
// ResetStatics, joined to the engine's global state, clears the statics so that the next run
// repeats the lookup.
MaterialReferenceManager::SpriteAssetLookup* TextSpriteAssetHolder::s_SpriteAssetReferenceLookup = nullptr;
MaterialReferenceManager::MaterialLookup* TextSpriteAssetHolder::s_FontMaterialReferenceLookup = nullptr;
bool TextSpriteAssetHolder::s_StaticInited = false;

namespace
{

// A new run looks the registries up again.
[[maybe_unused]] const bool s_Joined = ::Engine::GlobalState::Join(&TextSpriteAssetHolder::ResetStatics);

}  // namespace

void TextSpriteAssetHolder::ResetStatics()
{
    s_StaticInited = false;
    s_SpriteAssetReferenceLookup = nullptr;
    s_FontMaterialReferenceLookup = nullptr;
}

namespace
{

[[noreturn]] void ThrowNoField(const char* field)
{
    throw VEX::Kestrel::Core::InvalidOperationException(std::string("Cannot find field [") + field + "].");
}

}  // namespace

void TextSpriteAssetHolder::Awake()
{
    if (!s_StaticInited)
    {
        // Set before the lookups, so a failed lookup throws only in the Awake that made it; later
        // holders go on with a null registry pointer and just add their assets.
        s_StaticInited = true;
        MaterialReferenceManager& manager = MaterialReferenceManager::instance();
        s_SpriteAssetReferenceLookup =
            manager.FindSpriteAssetLookup(MaterialReferenceManager::kSpriteAssetLookupField);
        if (s_SpriteAssetReferenceLookup == nullptr)
        {
            ThrowNoField(MaterialReferenceManager::kSpriteAssetLookupField);
        }
        s_FontMaterialReferenceLookup =
            manager.FindMaterialLookup(MaterialReferenceManager::kMaterialLookupField);
        if (s_FontMaterialReferenceLookup == nullptr)
        {
            ThrowNoField(MaterialReferenceManager::kMaterialLookupField);
        }
    }
    for (const ::Engine::Ref<::Platform::TMP_SpriteAsset>& ref : SpriteAssets)
    {
        ::Platform::TMP_SpriteAsset* spriteAsset = ref.Get();
        if (spriteAsset == nullptr)
        {
            continue;
        }
        // After a failed lookup there is nothing to take out; the package's own rule then holds.
        if (s_SpriteAssetReferenceLookup != nullptr && s_FontMaterialReferenceLookup != nullptr)
        {
            // Both registries use the sprite asset's hash code as key. With assets A and B of hash
            // code 5 in the list, A is added first, then B's turn erases entry 5 and adds B, so
            // the later one stays.
            s_SpriteAssetReferenceLookup->erase(spriteAsset->hashCode());
            s_FontMaterialReferenceLookup->erase(spriteAsset->hashCode());
        }
        MaterialReferenceManager::AddSpriteAsset(spriteAsset);
    }
}

}  // namespace KTOV_Lumen::Slot
