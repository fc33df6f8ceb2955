// UICustomText3Gradient: a top, centre and bottom colour gradient within every glyph of a text.
#pragma once

#include <vector>

#include "kestrel/engine/math/Color.h"
#include "kestrel/engine/ui/BaseMeshEffect.h"
#include "kestrel/engine/ui/UIVertex.h"

namespace KTOV_Lumen::Slot
{

// Splits each glyph (a block of six stream vertices) at its vertical centre into an upper and a
// lower quad: top corners in m_TopColor, the centre line in m_CenterColor, bottom corners in
// m_BottomColor; with MultiplyTextColor each is multiplied into the glyph's own colour. Only
// whole blocks are read: a trailing partial block is dropped. Main thread only.
class UICustomText3Gradient : public ::Engine::BaseMeshEffect
{
public:
    // Scene fields, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<::Engine::BaseMeshEffect>();
        d.Field("m_TopColor", &UICustomText3Gradient::m_TopColor)
            .Field("m_CenterColor", &UICustomText3Gradient::m_CenterColor)
            .Field("m_BottomColor", &UICustomText3Gradient::m_BottomColor)
            .Field("MultiplyTextColor", &UICustomText3Gradient::MultiplyTextColor);
    }

    ::Engine::Color m_TopColor{1, 1, 1, 1};
    ::Engine::Color m_CenterColor{0.5f, 0.5f, 0.5f, 1};
    ::Engine::Color m_BottomColor{0, 0, 0, 1};
    bool MultiplyTextColor = false;

    void ModifyMesh(::Engine::VertexHelper& vh) override;

private:
    // Filled, used and cleared within one rebuild.
    static std::vector<::Engine::UIVertex>& SharedVertices();
};

}  // namespace KTOV_Lumen::Slot
