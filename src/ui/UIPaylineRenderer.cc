// UIPaylineRenderer: the page's origin is the top-left corner of its centred background.
#include "kestrel/ui/UIPaylineRenderer.h"

#include "kestrel/engine/math/Color32.h"
#include "kestrel/engine/ui/VertexHelper.h"

namespace KTOV_Lumen::Slot
{

using ::Engine::Vector2;

// Builds the mesh of one page of line diagrams. OnPopulateMesh walks the page grid and works out
// each board's base point, OnPopulateWinLine turns that board's line into cell positions, and
// AddRect appends one quad per cell. The vertex helper carries the growing mesh through all three.
void UIPaylineRenderer::AddRect(::Engine::VertexHelper& vh, Vector2 corner1, Vector2 corner2,
                                ::Engine::Color theColor)
{
    // Read before the vertices are added, so the indices point at this quad: the second quad in a
    // mesh starts at 4 and uses (4, 6, 5) and (7, 6, 4).
    const int i0 = vh.currentVertCount();
    const ::Engine::Color32 color = ::Engine::Color32::FromColor(theColor);
    vh.AddVert({corner1.x, corner1.y, 0}, color, {0, 0, 0, 0});
    vh.AddVert({corner2.x, corner1.y, 0}, color, {0, 0, 0, 0});
    vh.AddVert({corner2.x, corner2.y, 0}, color, {0, 0, 0, 0});
    vh.AddVert({corner1.x, corner2.y, 0}, color, {0, 0, 0, 0});
    vh.AddTriangle(i0, i0 + 2, i0 + 1);
    vh.AddTriangle(i0 + 3, i0 + 2, i0);
}

void UIPaylineRenderer::OnPopulateMesh(::Engine::VertexHelper& vh)
{
    vh.Clear();
    Vector2 origin{0, 0};
    if (const ::Engine::Sprite* background = Config.BoardBg.Get())
    {
        // A background of 800 by 600 gives (-400, 300). Without one the origin stays at (0, 0).
        origin = {-0.5f * background->rect().width, 0.5f * background->rect().height};
    }
    for (int i = 0; i < Config.PageRowCount; ++i)
    {
        for (int j = 0; j < Config.PageColCount; ++j)
        {
            const Vector2 base = origin +
                                 Vector2{Config.BoardSize.x * static_cast<float>(j),
                                         -Config.BoardSize.y * static_cast<float>(i)} +
                                 TotalOffset + Config.BoardBgOffset;
            OnPopulateWinLine(i * Config.PageColCount + j, base, vh);
        }
    }
}

void UIPaylineRenderer::OnPopulateWinLine(int lineIndex, Vector2 basePos, ::Engine::VertexHelper& vh) const
{
    if (lineIndex < 0 || static_cast<size_t>(lineIndex) >= Config.Lines.size())
    {
        return;
    }
    const PaylineData& line = Config.Lines[static_cast<size_t>(lineIndex)];
    for (size_t k = 0; k < line.Indices.size(); ++k)
    {
        const int row = line.Indices[k];
        int rows = Config.BoardRowCount;
        Vector2 shift{0, 0};
        if (Config.AdvancedMode && k < Config.BoardCols.size())
        {
            rows = Config.BoardCols[k].RowCount;
            shift = {0, static_cast<float>(Config.BoardCols[k].offset)};
        }
        const float x = basePos.x + (Config.CellSize.x + Config.CellInterval.x) * static_cast<float>(k);
        // With three rows, height 20 and interval 5, row 3 starts at basePos.y and row 1 starts 50
        // below it.
        const float y =
            basePos.y + (Config.CellSize.y + Config.CellInterval.y) * static_cast<float>(row - rows);
        AddRect(vh, Vector2{x, y} + shift, Vector2{x + Config.CellSize.x, y - Config.CellSize.y} + shift,
                line.Color);
    }
}

}  // namespace KTOV_Lumen::Slot
