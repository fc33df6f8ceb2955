// PaylineColumn: one reel column of a payline board in advanced layout.
#pragma once

namespace KTOV_Lumen::Slot
{

struct PaylineColumn
{
    int RowCount = 5;  // rows of this column
    int offset = 0;    // vertical shift of this column's cells
};

}  // namespace KTOV_Lumen::Slot
