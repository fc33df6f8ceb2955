// HoldReelConfig: symbol capture.
#include "kestrel/ui/HoldReelConfig.h"

#include <string>

#include "kestrel/engine/object/Debug.h"
#include "kestrel/engine/object/Transform.h"

namespace KTOV_Lumen::Slot
{

// Fills Symbols from the object's leading children, checking the count before any field changes; a
// count of 0 is valid and leaves the list empty.
void HoldReelConfig::Init(int id, int symbolsCount)
{
    ::Engine::Transform* root = transform();
    if (symbolsCount < 0 || symbolsCount > root->childCount())
    {
        ::Engine::Debug::LogError("HoldReelConfig.Init on " + gameObject()->name() + ": needs 0 to " +
                                      std::to_string(root->childCount()) + " symbols, got " +
                                      std::to_string(symbolsCount) + ".",
                                  this);
        return;
    }
    ID = id;
    Symbols.clear();
    for (int i = 0; i < symbolsCount; ++i)
    {
        // Reversal stays within the first symbolsCount children: with 3 of 5, the order is 2, 1,
        // 0, and children 3 and 4 are not used.
        Symbols.emplace_back(root->GetChild(bReverse ? symbolsCount - 1 - i : i)->gameObject());
    }
}

}  // namespace KTOV_Lumen::Slot
