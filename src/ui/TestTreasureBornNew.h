// TestTreasureBornNew: the development screen that finds every placement of five fixed treasure
// rectangles on a 6 x 6 board and pages through them.
#pragma once

#include <vector>

#include "kestrel/engine/object/Ref.h"
#include "kestrel/engine/ui/InputField.h"
#include "kestrel/engine/ui/Text.h"
#include "kestrel/ui/TreasureBoardScreen.h"

// The search runs to completion in the screen's Start and shows the first solution; the screen's
// buttons page with ChangeSolution and GotoSolution. The search tries every unplaced treasure at
// every empty cell, so each arrangement is found once per order its treasures can be placed in.
// Registered as "TestTreasureBornNew". Main thread only.
class TestTreasureBornNew : public TreasureBoardScreen
{
public:
    // One treasure: x rows high, y columns wide.
    struct Grid
    {
        Grid(int id, int x, int y) : id(id), x(x), y(y) {}
        int id;
        int x;
        int y;
        bool isPlaced = false;
    };

    template <class D>
    static void Describe(D& d)
    {
        d.template Base<TreasureBoardScreen>();
        d.Field("txtTimeCost", &TestTreasureBornNew::txtTimeCost)
            .Field("txtInfo", &TestTreasureBornNew::txtInfo)
            .Field("iptGotoNum", &TestTreasureBornNew::iptGotoNum)
            .Field("solutionIndex", &TestTreasureBornNew::solutionIndex)
            .Method("ChangeSolution", &TestTreasureBornNew::ChangeSolution)
            .Method("GotoSolution", &TestTreasureBornNew::GotoSolution)
            .Method("RefreshUI", &TestTreasureBornNew::RefreshUI);
    }

    // The five treasures of the test, in the order they are tried.
    static std::vector<Grid> TestGrids();

    // Next (isNext) or previous solution, wrapping to the first past either end; nothing without
    // solutions.
    void ChangeSolution(bool isNext);
    // Shows the solution numbered (from 1) in iptGotoNum, the first for a number out of range;
    // nothing for empty text or without solutions. Text that is no integer is a warning and
    // changes nothing.
    void GotoSolution();
    // Every solution the search finds from board, in the order it completes them.
    std::vector<Board> SolveSudoku(Board board, std::vector<Grid> gridsList) const;
    void RefreshUI();

    ::Engine::Ref<::Engine::Text> txtTimeCost;
    ::Engine::Ref<::Engine::Text> txtInfo;
    ::Engine::Ref<::Engine::InputField> iptGotoNum;
    int solutionIndex = 0;
    std::vector<Board> ResultList;

protected:
    void Start() override;

private:
    void BackTracking(Board& board, std::vector<Grid>& grids, std::vector<Board>& solutions) const;
    void Show(int index);
};
