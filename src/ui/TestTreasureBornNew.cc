// TestTreasureBornNew: the placement search and the paging.
#include "kestrel/ui/TestTreasureBornNew.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>
#include <string_view>

#include "kestrel/engine/object/EngineException.h"
#include "kestrel/engine/object/Time.h"
#include "kestrel/framework/core/Utility.Text.h"
#include "kestrel/framework/core/engine/Log.h"

using VEX::Kestrel::Core::Utility::Text;
using VEX::Kestrel::Engine::Log;

namespace
{

// Tells whether the grid can lie with its top left corner on this cell. The bounds come first,
// which keeps the loops inside the board: from row kRows - 2 only 2 rows are left, so a grid 3
// rows high is refused.
bool Fits(const TreasureBoardScreen::Board& board, int row, int column, const TestTreasureBornNew::Grid& grid)
{
    if (TreasureBoardScreen::kRows - row < grid.x || TreasureBoardScreen::kColumns - column < grid.y)
    {
        return false;
    }
    for (int r = row; r < row + grid.x; ++r)
    {
        for (int c = column; c < column + grid.y; ++c)
        {
            if (board[r][c] != -1)
            {
                return false;
            }
        }
    }
    return true;
}

// Does no checking of its own, so call it only where Fits has agreed. The search uses it both to
// place a grid, with its id, and to lift it off again, with -1.
void Fill(TreasureBoardScreen::Board& board, int row, int column, const TestTreasureBornNew::Grid& grid,
          int value)
{
    for (int r = row; r < row + grid.x; ++r)
    {
        for (int c = column; c < column + grid.y; ++c)
        {
            board[r][c] = value;
        }
    }
}

// The text as a whole 32-bit integer: surrounding white space and a leading sign allowed.
std::optional<int> ParseInt(std::string_view text)
{
    std::string_view digits = Text::Trim(text);
    // std::from_chars accepts a minus sign but no plus, so a plus is dropped beforehand.
    if (!digits.empty() && digits.front() == '+')
    {
        digits.remove_prefix(1);
    }
    int value = 0;
    const char* end = digits.data() + digits.size();
    const auto [ptr, ec] = std::from_chars(digits.data(), end, value);
    // Stopping before the end rejects text such as "12a", and a number too large for int is
    // reported through ec.
    if (digits.empty() || ec != std::errc() || ptr != end)
    {
        return std::nullopt;
    }
    return value;
}

std::string Seconds(float value)
{
    return Text::Format("{0}", value);
}

}  // namespace

// The areas are 4, 2, 12, 9 and 8, together 35 cells.
std::vector<TestTreasureBornNew::Grid> TestTreasureBornNew::TestGrids()
{
    return {{1001, 2, 2}, {1002, 1, 2}, {1003, 4, 3}, {1004, 3, 3}, {1005, 2, 4}};
}

void TestTreasureBornNew::Start()
{
    Board board;
    for (auto& row : board)
    {
        // The search takes -1 as free, so every cell must be set before it starts.
        row.fill(-1);
    }
    Log::Error("开始..." + Seconds(::Engine::Time::realtimeSinceStartup()));
    // Read right around the search, so the cost shown excludes logging and the building of blocks.
    const float before = ::Engine::Time::realtimeSinceStartup();
    ResultList = SolveSudoku(board, TestGrids());
    const float after = ::Engine::Time::realtimeSinceStartup();
    if (!ResultList.empty())
    {
        CreateBlock(ResultList.front());
    }
    RefreshUI();
    Log::Error("结束..." + std::to_string(ResultList.size()) + "..." +
               Seconds(::Engine::Time::realtimeSinceStartup()));
    if (!txtTimeCost)
    {
        throw ::Engine::EngineException("TestTreasureBornNew has no txtTimeCost.");
    }
    txtTimeCost->SetText("计算耗时：" + Seconds(after - before));
}

// Both arguments are copies that the search may alter; the caller's board and grids stay as they
// were.
std::vector<TreasureBoardScreen::Board> TestTreasureBornNew::SolveSudoku(Board board,
                                                                         std::vector<Grid> gridsList) const
{
    std::vector<Board> solutions;
    BackTracking(board, gridsList, solutions);
    return solutions;
}

// Tries every unplaced grid on every free cell and calls itself for the rest. Board and grids are
// shared by all levels, so each level must leave them as it found them.
void TestTreasureBornNew::BackTracking(Board& board, std::vector<Grid>& grids,
                                       std::vector<Board>& solutions) const
{
    for (int r = 0; r < kRows; ++r)
    {
        for (int c = 0; c < kColumns; ++c)
        {
            if (board[r][c] != -1)
            {
                continue;
            }
            for (Grid& grid : grids)
            {
                if (grid.isPlaced || !Fits(board, r, c, grid))
                {
                    continue;
                }
                grid.isPlaced = true;
                Fill(board, r, c, grid, grid.id);
                BackTracking(board, grids, solutions);
                // Undoes the placement before the next trial. Fits required these cells to be
                // free, so -1 restores exactly what was there.
                Fill(board, r, c, grid, -1);
                grid.isPlaced = false;
            }
        }
    }
    // Once all grids are placed the loops above change nothing, and the board is recorded by copy.
    // Cells may remain free. An empty grid list yields the given board as its one solution.
    if (std::all_of(grids.begin(), grids.end(), [](const Grid& grid) { return grid.isPlaced; }))
    {
        solutions.push_back(board);
    }
}

// The index must lie within ResultList, as it is not checked here; both callers bring it into
// range first.
void TestTreasureBornNew::Show(int index)
{
    solutionIndex = index;
    CreateBlock(ResultList[static_cast<size_t>(index)]);
    RefreshUI();
}

void TestTreasureBornNew::ChangeSolution(bool isNext)
{
    if (ResultList.empty())
    {
        return;
    }
    int index = solutionIndex + (isNext ? 1 : -1);
    // Stepping past either end leads to the first solution. With 5 solutions, next from index 4
    // gives 0, and so does back from index 0.
    if (index < 0 || index >= static_cast<int>(ResultList.size()))
    {
        index = 0;
    }
    Show(index);
}

void TestTreasureBornNew::GotoSolution()
{
    if (!iptGotoNum)
    {
        throw ::Engine::EngineException("TestTreasureBornNew has no iptGotoNum.");
    }
    const std::string& text = iptGotoNum->text();
    if (text.empty() || ResultList.empty())
    {
        return;
    }
    const std::optional<int> number = ParseInt(text);
    if (!number)
    {
        Log::Warning("[TestTreasureBornNew GotoSolution] not a solution number: " + text);
        return;
    }
    const int count = static_cast<int>(ResultList.size());
    // The user counts from 1 and the list from 0, so 3 shows index 2. Numbers outside the list,
    // such as 0, show the first solution.
    Show(*number >= 1 && *number <= count ? *number - 1 : 0);
}

void TestTreasureBornNew::RefreshUI()
{
    if (!txtInfo)
    {
        throw ::Engine::EngineException("TestTreasureBornNew has no txtInfo.");
    }
    txtInfo->SetText("当前是第" + std::to_string(solutionIndex + 1) + "个解决方案，共" +
                     std::to_string(ResultList.size()) + "个");
}
