// TestTreasureBorn: its one board.
#include "kestrel/ui/TestTreasureBorn.h"

// Spells the board out row by row: -1 is a free cell, other numbers are ids, such as 1003 on 3 by
// 3 cells.
TreasureBoardScreen::Board TestTreasureBorn::FixedBoard()
{
    return {{
        {-1, 1001, 1001, -1, -1, -1},
        {-1, 1001, 1001, -1, -1, -1},
        {-1, -1, -1, 1002, -1, -1},
        {1003, 1003, 1003, 1002, -1, -1},
        {1003, 1003, 1003, 1002, -1, -1},
        {1003, 1003, 1003, -1, -1, -1},
    }};
}
