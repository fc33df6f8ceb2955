// UIPaylineRenderer: draws one paytable page of payline diagrams as coloured quads in one mesh.
#pragma once

#include <string>

#include "kestrel/engine/math/Color.h"
#include "kestrel/engine/math/Vector2.h"
#include "kestrel/engine/object/ComponentType.h"
#include "kestrel/engine/ui/Graphic.h"
#include "kestrel/ui/PaylineConfig.h"

namespace Engine
{
class VertexHelper;
}

namespace KTOV_Lumen::Slot
{

// Line i x PageColCount + j of Config.Lines is drawn on the board at page row i, column j, one
// cell per reel column at the line's row (row n, the column's row count, is the top one). A
// board whose line is missing or empty stays blank; in advanced mode a column without a
// BoardCols entry has BoardRowCount rows and no shift. Main thread only.
class UIPaylineRenderer : public ::Engine::Graphic
{
public:
    // Scene fields, declared once (see engine/object/SceneTypeRegistrar.h). The line and column
    // lists have no scene form: the registry has no list of integers for the rows.
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<::Engine::Graphic>();
        d.Field("TotalOffset", &UIPaylineRenderer::TotalOffset);
        ConfigField(d, "BoardBgOffset", &PaylineConfig::BoardBgOffset, ::Engine::FieldKind::Vector2);
        ConfigField(d, "BoardRowCount", &PaylineConfig::BoardRowCount, ::Engine::FieldKind::Int);
        ConfigField(d, "BoardColCount", &PaylineConfig::BoardColCount, ::Engine::FieldKind::Int);
        ConfigField(d, "PageColCount", &PaylineConfig::PageColCount, ::Engine::FieldKind::Int);
        ConfigField(d, "PageRowCount", &PaylineConfig::PageRowCount, ::Engine::FieldKind::Int);
        ConfigField(d, "BoardSize", &PaylineConfig::BoardSize, ::Engine::FieldKind::Vector2);
        ConfigField(d, "CellSize", &PaylineConfig::CellSize, ::Engine::FieldKind::Vector2);
        ConfigField(d, "CellInterval", &PaylineConfig::CellInterval, ::Engine::FieldKind::Vector2);
        ConfigField(d, "AdvancedMode", &PaylineConfig::AdvancedMode, ::Engine::FieldKind::Bool);
    }

    PaylineConfig Config;
    ::Engine::Vector2 TotalOffset{0, 0};

    void OnPopulateMesh(::Engine::VertexHelper& vh) override;
    void OnPopulateWinLine(int lineIndex, ::Engine::Vector2 basePos, ::Engine::VertexHelper& vh) const;
    // Four vertices (c1.x, c1.y), (c2.x, c1.y), (c2.x, c2.y), (c1.x, c2.y) and the triangles
    // (0, 2, 1) and (3, 2, 0) over them, counted from the builder's current vertex.
    static void AddRect(::Engine::VertexHelper& vh, ::Engine::Vector2 corner1, ::Engine::Vector2 corner2,
                        ::Engine::Color theColor);

private:
    template <class D, class M>
    static void ConfigField(D& d, const std::string& name, M PaylineConfig::*member, ::Engine::FieldKind kind)
    {
        d.SceneProperty(
            "Config." + name, kind,
            [member, name](UIPaylineRenderer& r, const ::Engine::FieldValue& v)
            { r.Config.*member = ::Engine::FieldValueAs<M>(v, "Config." + name); },
            [member](const UIPaylineRenderer& r) -> ::Engine::FieldValue { return r.Config.*member; });
    }
};

}  // namespace KTOV_Lumen::Slot
