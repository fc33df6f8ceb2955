// TestTreasureBorn: the older treasure placement screen: it shows one fixed board.
#pragma once

#include "kestrel/ui/TreasureBoardScreen.h"

// Shows its board when it starts and computes nothing. Registered as "TestTreasureBorn". Main
// thread only.
class TestTreasureBorn : public TreasureBoardScreen
{
public:
    // One treasure: x rows high, y columns wide.
    struct Grid
    {
        Grid(int x, int y, int id) : x(x), y(y), id(id) {}
        int x;
        int y;
        int id;
    };

    template <class D>
    static void Describe(D& d)
    {
        d.template Base<TreasureBoardScreen>();
    }

    // The board on display.
    static Board FixedBoard();

protected:
    void Start() override { CreateBlock(FixedBoard()); }
};
