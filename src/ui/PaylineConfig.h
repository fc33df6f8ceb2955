// PaylineConfig: the page, board and cell geometry of a payline page and its lines.
#pragma once

#include <vector>

#include "kestrel/engine/math/Vector2.h"
#include "kestrel/engine/object/Ref.h"
#include "kestrel/engine/rendering/Sprite.h"
#include "kestrel/ui/PaylineColumn.h"
#include "kestrel/ui/PaylineData.h"

namespace KTOV_Lumen::Slot
{

struct PaylineConfig
{
    ::Engine::Ref<::Engine::Sprite> BoardBg;  // only its size is used
    ::Engine::Vector2 BoardBgOffset{4, -4};
    int BoardRowCount = 4;
    int BoardColCount = 5;
    std::vector<PaylineColumn> BoardCols;  // used in advanced mode
    int PageColCount = 5;
    int PageRowCount = 5;
    ::Engine::Vector2 BoardSize{250, 120};  // board pitch on the page
    ::Engine::Vector2 CellSize{25, 20};
    ::Engine::Vector2 CellInterval{3, 3};
    std::vector<PaylineData> Lines;
    bool AdvancedMode = false;

    int BoardCountPerPage() const { return PageColCount * PageRowCount; }
};

}  // namespace KTOV_Lumen::Slot
