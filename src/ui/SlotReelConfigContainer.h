// SlotReelConfigContainer: marks the object whose children are a board's reels.
#pragma once

#include <vector>

#include "kestrel/engine/object/Ref.h"
#include "kestrel/engine/object/ScriptBehaviour.h"
#include "kestrel/ui/SlotReelConfig.h"

namespace KTOV_Lumen::Slot
{

// No settings. Main thread only.
class SlotReelConfigContainer : public ::Engine::ScriptBehaviour
{
public:
    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<::Engine::ScriptBehaviour>();
    }

    // SlotConfigTools::MakeReels over this object's children.
    bool Make(std::vector<::Engine::Ref<SlotReelConfig>>& reelConfigs, int columCount);
};

}  // namespace KTOV_Lumen::Slot
