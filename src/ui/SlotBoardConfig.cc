// SlotBoardConfig: hold reel capture.
#include "kestrel/ui/SlotBoardConfig.h"

#include "kestrel/engine/object/Debug.h"

namespace KTOV_Lumen::Slot
{

// Numbers a hold reel and sizes it by its transform's direct children, so the children must be in
// place before the call.
bool SlotBoardConfig::FillSymbolsForHoldReel(HoldReelConfig* reelConfig, int id)
{
    if (!reelConfig)
    {
        ::Engine::Debug::LogError("SlotBoardConfig.FillSymbolsForHoldReel: no hold reel.", this);
        return false;
    }
    reelConfig->Init(id, reelConfig->transform()->childCount());
    return true;
}

}  // namespace KTOV_Lumen::Slot
