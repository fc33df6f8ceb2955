// UIPaylines: boards continue below the first page when there are more lines than boards.
#include "kestrel/ui/UIPaylines.h"

#include "kestrel/engine/ui/VertexHelper.h"
#include "kestrel/ui/UIPaylineRenderer.h"

namespace KTOV_Lumen::Slot
{

using ::Engine::Vector2;

// Draws each entry of linesData as a small board, placed left to right and then downwards from
// PageOffset. OnPopulateMesh computes the board size once, then each cell's corner, and leaves the
// quads to UIPaylineRenderer's AddRect.
void UIPaylines::AddRect(::Engine::VertexHelper& vh, Vector2 corner1, Vector2 corner2,
                         ::Engine::Color theColor)
{
    UIPaylineRenderer::AddRect(vh, corner1, corner2, theColor);
}

void UIPaylines::OnPopulateMesh(::Engine::VertexHelper& vh)
{
    vh.Clear();
    // Zero columns would make the division and remainder below undefined. Clearing comes first, so
    // this exit leaves an empty mesh.
    if (PageColCount == 0 || linesData.empty())
    {
        return;
    }
    // There is one gap fewer than cells: three columns of 20 with interval 5 are 70 wide.
    const float width =
        static_cast<float>(BoardColSize * BoardColCount + BoardColInterval * (BoardColCount - 1));
    const float height =
        static_cast<float>(BoardRowSize * BoardRowCount + BoardRowInterval * (BoardRowCount - 1));
    const float cellWidth = static_cast<float>(BoardColSize);
    const float cellHeight = static_cast<float>(BoardRowSize);
    for (size_t i = 0; i < linesData.size(); ++i)
    {
        const PaylineData& line = linesData[i];
        const int index = static_cast<int>(i);
        // With three boards per row, index 7 goes to column 1, row 2.
        const float x0 = PageOffset.x + (width + static_cast<float>(PageColInterval)) *
                                            static_cast<float>(index % PageColCount);
        const float y0 = PageOffset.y - (height + static_cast<float>(PageRowInterval)) *
                                            static_cast<float>(index / PageColCount);
        for (size_t k = 0; k < line.Indices.size(); ++k)
        {
            const float x = x0 + static_cast<float>(BoardColSize + BoardColInterval) * static_cast<float>(k);
            // Index 1 sits at y0, index 0 one step above it and index 2 one step below.
            const float y = y0 + static_cast<float>(BoardRowSize + BoardRowInterval) *
                                     static_cast<float>(1 - line.Indices[k]);
            AddRect(vh, {x, y}, {x + cellWidth, y - cellHeight}, line.Color);
        }
    }
}

}  // namespace KTOV_Lumen::Slot
