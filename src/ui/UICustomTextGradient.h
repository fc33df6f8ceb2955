// UICustomTextGradient: a bottom-to-top two-colour gradient over a whole text, midpoint movable.
#pragma once

#include <vector>

#include "kestrel/engine/math/Color32.h"
#include "kestrel/engine/object/ComponentType.h"
#include "kestrel/engine/ui/BaseMeshEffect.h"
#include "kestrel/engine/ui/UIVertex.h"

namespace KTOV_Lumen::Slot
{

// Each vertex's colour follows its height t (0 at the lowest vertex of the mesh, 1 at the
// highest; 0 throughout a flat mesh): bottom colour up to the half mix at m_Center, then to the
// top colour. m_Center of about 0 paints all in the bottom colour, of about 1 in the top colour.
// Main thread only.
class UICustomTextGradient : public ::Engine::BaseMeshEffect
{
public:
    // Scene fields, declared once (see engine/object/SceneTypeRegistrar.h); the 8-bit colours are
    // given as colours.
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<::Engine::BaseMeshEffect>();
        d.SceneProperty(
             "m_TopColor", ::Engine::FieldKind::Color,
             [](UICustomTextGradient& g, const ::Engine::FieldValue& v) {
                 g.m_TopColor =
                     ::Engine::Color32::FromColor(::Engine::FieldValueAs<::Engine::Color>(v, "m_TopColor"));
             },
             [](const UICustomTextGradient& g) -> ::Engine::FieldValue { return g.m_TopColor.ToColor(); })
            .SceneProperty(
                "m_BottomColor", ::Engine::FieldKind::Color,
                [](UICustomTextGradient& g, const ::Engine::FieldValue& v)
                {
                    g.m_BottomColor = ::Engine::Color32::FromColor(
                        ::Engine::FieldValueAs<::Engine::Color>(v, "m_BottomColor"));
                },
                [](const UICustomTextGradient& g) -> ::Engine::FieldValue
                { return g.m_BottomColor.ToColor(); })
            .Field("m_Center", &UICustomTextGradient::m_Center)
            .Property("m_TopColor", &UICustomTextGradient::TopColor)
            .Property("m_BottomColor", &UICustomTextGradient::BottomColor);
    }

    ::Engine::Color TopColor() const { return m_TopColor.ToColor(); }
    ::Engine::Color BottomColor() const { return m_BottomColor.ToColor(); }

    ::Engine::Color32 m_TopColor{255, 255, 255, 255};
    ::Engine::Color32 m_BottomColor{0, 0, 0, 255};
    float m_Center = 0.5f;

    void ModifyMesh(::Engine::VertexHelper& vh) override;

private:
    ::Engine::Color32 Gradient(float t) const;
    // Filled, used and cleared within one rebuild.
    static std::vector<::Engine::UIVertex>& SharedVertices();
};

}  // namespace KTOV_Lumen::Slot
