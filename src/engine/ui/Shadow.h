// Shadow: a mesh effect that draws a coloured, offset copy of the graphic under it.
#pragma once

#include <vector>

#include "kestrel/engine/math/Color.h"
#include "kestrel/engine/math/Vector2.h"
#include "kestrel/engine/ui/BaseMeshEffect.h"
#include "kestrel/engine/ui/UIVertex.h"

namespace Engine
{

// Stands for the engine UI's shadow effect: half-transparent black, one unit right and down,
// its alpha scaled by the graphic's. Each component of the distance is kept within +-600.
class Shadow : public BaseMeshEffect
{
public:
    static constexpr float kMaxEffectDistance = 600;

    template <class D>
    static void Describe(D& d)
    {
        d.template Base<BaseMeshEffect>();
        d.Field("m_EffectColor", &Shadow::m_EffectColor)
            .Field("m_EffectDistance", &Shadow::m_EffectDistance)
            .Field("m_UseGraphicAlpha", &Shadow::m_UseGraphicAlpha);
    }

    Shadow() = default;

    Color effectColor() const { return m_EffectColor; }
    void SetEffectColor(Color color);
    Vector2 effectDistance() const { return m_EffectDistance; }
    void SetEffectDistance(Vector2 distance);
    bool useGraphicAlpha() const { return m_UseGraphicAlpha; }
    void SetUseGraphicAlpha(bool value);

    void ModifyMesh(VertexHelper& vh) override;

protected:
    // Turns verts[start, end) into the shadow (moved by (x, y), in color) and appends an unchanged
    // copy of them after the list's end.
    void ApplyShadow(std::vector<UIVertex>& verts, Color color, int start, int end, float x, float y) const;

private:
    Color m_EffectColor{0, 0, 0, 0.5f};
    Vector2 m_EffectDistance{1, -1};
    bool m_UseGraphicAlpha = true;
};

}  // namespace Engine
