// UICustomTextGradient: the vertices are rewritten in place, so the triangles stay as built.
#include "kestrel/ui/UICustomTextGradient.h"

#include <algorithm>
#include <cmath>

#include "kestrel/engine/math/Mathf.h"
#include "kestrel/engine/ui/VertexHelper.h"

namespace KTOV_Lumen::Slot
{

using ::Engine::Color32;
using ::Engine::UIVertex;

std::vector<UIVertex>& UICustomTextGradient::SharedVertices()
{
    static std::vector<UIVertex> s_Vertices;
    return s_Vertices;
}

Color32 UICustomTextGradient::Gradient(float t) const
{
    // The two end values are settled first because m_Center and 1 - m_Center are divisors below.
    // The whole mesh then gets one colour.
    if (::Engine::Mathf::Approximately(m_Center, 0))
    {
        return m_BottomColor;
    }
    if (::Engine::Mathf::Approximately(m_Center, 1))
    {
        return m_TopColor;
    }
    const Color32 mid = Color32::Lerp(m_BottomColor, m_TopColor, 0.5f);
    if (t < m_Center)
    {
        return Color32::Lerp(m_BottomColor, mid, t / m_Center);
    }
    // With m_Center 0.25, t = 0.625 gives 0.375 / 0.75 = 0.5, halfway between mid and the top
    // colour.
    return Color32::Lerp(mid, m_TopColor, (t - m_Center) / (1 - m_Center));
}

void UICustomTextGradient::ModifyMesh(::Engine::VertexHelper& vh)
{
    const int count = vh.currentVertCount();
    if (!IsActive() || count == 0)
    {
        return;
    }
    std::vector<UIVertex>& vertices = SharedVertices();
    vertices.resize(static_cast<size_t>(count));
    float yMin = 0;
    float yMax = 0;
    for (int i = 0; i < count; ++i)
    {
        vh.PopulateUIVertex(vertices[static_cast<size_t>(i)], i);
        const float y = vertices[static_cast<size_t>(i)].position.y;
        // The first vertex seeds both limits; starting from 0 would stretch the range of a mesh
        // lying wholly above or below 0.
        yMin = i == 0 ? y : std::min(yMin, y);
        yMax = i == 0 ? y : std::max(yMax, y);
    }
    // The range spans the whole mesh, not a line or a glyph, so colours have to wait for the first
    // pass. With y from 10 to 30, a vertex at 15 gets t = 0.25.
    const float height = yMax - yMin;
    for (int i = 0; i < count; ++i)
    {
        UIVertex& vertex = vertices[static_cast<size_t>(i)];
        // A flat mesh (or one too tall for a float) has no height to spread over.
        const float t = height > 0 && std::isfinite(height) ? (vertex.position.y - yMin) / height : 0;
        // Replaces the vertex's own colour, alpha included.
        vertex.color = Gradient(t);
        vh.SetUIVertex(vertex, i);
    }
    vertices.clear();
}

}  // namespace KTOV_Lumen::Slot
