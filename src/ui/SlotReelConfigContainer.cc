// SlotReelConfigContainer: forwards to the reel builder.
#include "kestrel/ui/SlotReelConfigContainer.h"

#include "kestrel/ui/SlotConfigTools.h"

namespace KTOV_Lumen::Slot
{

bool SlotReelConfigContainer::Make(std::vector<::Engine::Ref<SlotReelConfig>>& reelConfigs, int columCount)
{
    return SlotConfigTools::MakeReels(reelConfigs, transform(), columCount);
}

}  // namespace KTOV_Lumen::Slot
