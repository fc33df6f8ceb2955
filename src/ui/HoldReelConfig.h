// HoldReelConfig: a reel that holds its symbols in place while the others spin.
#pragma once

#include <vector>

#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/object/Ref.h"
#include "kestrel/engine/object/ScriptBehaviour.h"

namespace KTOV_Lumen::Slot
{

// Holds data only. Main thread only.
class HoldReelConfig : public ::Engine::ScriptBehaviour
{
public:
    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<::Engine::ScriptBehaviour>();
        d.Field("ID", &HoldReelConfig::ID)
            .Field("RowIndex", &HoldReelConfig::RowIndex)
            .Field("ColumnIndex", &HoldReelConfig::ColumnIndex)
            .Field("Symbols", &HoldReelConfig::Symbols)
            .Field("bReverse", &HoldReelConfig::bReverse)
            .Method("Init", &HoldReelConfig::Init);
    }

    int ID = 0;
    int RowIndex = 0;
    int ColumnIndex = 0;
    std::vector<::Engine::Ref<::Engine::GameObject>> Symbols;
    bool bReverse = false;

    // Takes the first symbolsCount children as the symbols, last first when bReverse. A count
    // outside the children is refused (engine error log, nothing changed).
    void Init(int id, int symbolsCount);
};

}  // namespace KTOV_Lumen::Slot
