// UIPaylines: draws every payline diagram of a machine from its own settings, page-grid style.
#pragma once

#include <string>
#include <vector>

#include "kestrel/engine/math/Color.h"
#include "kestrel/engine/math/Vector2.h"
#include "kestrel/engine/ui/Graphic.h"
#include "kestrel/ui/PaylineData.h"

namespace Engine
{
class VertexHelper;
}

namespace KTOV_Lumen::Slot
{

// Line i sits on board (i mod PageColCount, i div PageColCount) of an endless grid of boards,
// one cell per reel column at the line's row counted from 1 at the top. Nothing is drawn with
// PageColCount 0 or without lines. Main thread only.
class UIPaylines : public ::Engine::Graphic
{
public:
    static constexpr const char* TablePath = "Assets/AssetsPackage/Tables/";

    // Scene fields, declared once (see engine/object/SceneTypeRegistrar.h). linesData has no scene
    // form: the registry has no list of integers for the rows.
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<::Engine::Graphic>();
        d.Field("BoardRowCount", &UIPaylines::BoardRowCount)
            .Field("BoardColCount", &UIPaylines::BoardColCount)
            .Field("BoardRowInterval", &UIPaylines::BoardRowInterval)
            .Field("BoardColInterval", &UIPaylines::BoardColInterval)
            .Field("BoardRowSize", &UIPaylines::BoardRowSize)
            .Field("BoardColSize", &UIPaylines::BoardColSize)
            .Field("PageColCount", &UIPaylines::PageColCount)
            .Field("PageRowCount", &UIPaylines::PageRowCount)
            .Field("PageRowInterval", &UIPaylines::PageRowInterval)
            .Field("PageColInterval", &UIPaylines::PageColInterval)
            .Field("PageOffset", &UIPaylines::PageOffset)
            .Field("MachineId", &UIPaylines::MachineId)
            .Field("PayLineStartIndex", &UIPaylines::PayLineStartIndex);
    }

    int BoardRowCount = 4;
    int BoardColCount = 5;
    int BoardRowInterval = 1;
    int BoardColInterval = 1;
    int BoardRowSize = 20;
    int BoardColSize = 50;
    int PageColCount = 5;
    int PageRowCount = 5;
    int PageRowInterval = 50;
    int PageColInterval = 50;
    ::Engine::Vector2 PageOffset{0, 0};
    std::vector<PaylineData> linesData;
    int MachineId = 0;
    int PayLineStartIndex = 1;

    int BoardCountPerPage() const { return PageColCount * PageRowCount; }

    void OnPopulateMesh(::Engine::VertexHelper& vh) override;
    // The same quad as UIPaylineRenderer::AddRect.
    static void AddRect(::Engine::VertexHelper& vh, ::Engine::Vector2 corner1, ::Engine::Vector2 corner2,
                        ::Engine::Color theColor);
};

}  // namespace KTOV_Lumen::Slot
