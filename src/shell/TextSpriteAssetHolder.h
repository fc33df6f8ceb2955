// TextSpriteAssetHolder: registers the scene's sprite assets with the text-rendering package,
// replacing what was registered under the same hash codes.
#pragma once

#include <vector>

#include "kestrel/engine/object/Ref.h"
#include "kestrel/engine/object/ScriptBehaviour.h"
#include "kestrel/platform/MaterialReferenceManager.h"
#include "kestrel/platform/TMP_SpriteAsset.h"

namespace KTOV_Lumen::Slot
{

// The package keeps the first asset registered under a hash code, so a sprite asset that comes
// again (from an updated bundle, say) would go unseen; the holder takes the earlier one out of
// the package's registries first. The first holder of the run finds those registries; a package
// without them fails its creation with InvalidOperationException "Cannot find field [<name>].".
// The headless player is always playing. Main thread only.
class TextSpriteAssetHolder final : public ::Engine::ScriptBehaviour
{
public:
    // Scene fields, declared once (see engine/object/SceneTypeRegistrar.h); no script members.
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<::Engine::ScriptBehaviour>();
        d.Field("SpriteAssets", &TextSpriteAssetHolder::SpriteAssets);
    }

    // Scene setting: the sprite assets to register, in order; destroyed ones are skipped.
    std::vector<::Engine::Ref<::Platform::TMP_SpriteAsset>> SpriteAssets;

    // As at the start of a run (Engine::GlobalState::Reset).
    static void ResetStatics();

protected:
    void Awake() override;

private:
    static ::Platform::MaterialReferenceManager::SpriteAssetLookup* s_SpriteAssetReferenceLookup;
    static ::Platform::MaterialReferenceManager::MaterialLookup* s_FontMaterialReferenceLookup;
    static bool s_StaticInited;
};

}  // namespace KTOV_Lumen::Slot
