// SlotConfigTools: builds a board's numbered reel configurations from the children of its reel
// container, and captures each reel's symbols.
#pragma once

#include <string>
#include <vector>

#include "kestrel/engine/object/Ref.h"
#include "kestrel/engine/object/Transform.h"
#include "kestrel/ui/SlotReelConfig.h"

namespace KTOV_Lumen::Slot
{

// Main thread only. Failures are reported on the engine's error log.
class SlotConfigTools
{
public:
    SlotConfigTools() = delete;

    // Appends one reel configuration per child of reelsRoot whose name holds "Reel_<row>_<col>"
    // (rows and columns from 0; a number beyond 32 bits reads as 0), numbered row by row from 1
    // with columnCount columns a row, in sibling order; other children are skipped. A matching
    // child without a SlotReelConfig, or a reel whose symbols cannot be captured, clears
    // reelConfigs and gives false. A null root gives false and changes nothing.
    static bool MakeReels(std::vector<::Engine::Ref<SlotReelConfig>>& reelConfigs,
                          ::Engine::Transform* reelsRoot, int columnCount);
    // Captures a reel's children as its symbols (SlotReelConfig::Init with the child count); a
    // normal reel needs exactly ReelSize plus both extensions of them. The reel's symbols are
    // dropped first, also when the capture fails.
    static bool FillSymbolsForReel(SlotReelConfig* reelConfig, int id);

    // Cuts groupParam to len entries or pads it with empty ones; a negative len is refused
    // (engine error log, nothing changed).
    template <class T>
    static void FillReelGroupLen(std::vector<T>& groupParam, int len)
    {
        if (len < 0)
        {
            LogNegativeLength(len);
            return;
        }
        groupParam.resize(static_cast<size_t>(len));
    }

private:
    static void LogNegativeLength(int len);
};

}  // namespace KTOV_Lumen::Slot
