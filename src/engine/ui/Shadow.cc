// Shadow: the stream is borrowed from the list pool; the copy goes first, so it lies underneath.
#include "kestrel/engine/ui/Shadow.h"

#include <algorithm>

#include "kestrel/engine/ui/ListPool.h"
#include "kestrel/engine/ui/VertexHelper.h"

namespace Engine
{

void Shadow::SetEffectColor(Color color)
{
    m_EffectColor = color;
    MarkGraphicDirty();
}

void Shadow::SetEffectDistance(Vector2 distance)
{
    // Each axis is clamped by itself, so (700, -5) is stored as (600, -5).
    m_EffectDistance = {std::clamp(distance.x, -kMaxEffectDistance, kMaxEffectDistance),
                        std::clamp(distance.y, -kMaxEffectDistance, kMaxEffectDistance)};
    MarkGraphicDirty();
}

void Shadow::SetUseGraphicAlpha(bool value)
{
    m_UseGraphicAlpha = value;
    MarkGraphicDirty();
}

void Shadow::ModifyMesh(VertexHelper& vh)
{
    // An inactive effect leaves the mesh exactly as it came in.
    if (!IsActive())
    {
        return;
    }
    auto output = ListPool<UIVertex>::Get();
    vh.GetUIVertexStream(*output);
    // The end index is fixed here, before the call appends to the list.
    ApplyShadow(*output, m_EffectColor, 0, static_cast<int>(output->size()), m_EffectDistance.x,
                m_EffectDistance.y);
    // The stream already holds the original triangles as well as the shadow, so it replaces the
    // mesh rather than adding to it.
    vh.Clear();
    vh.AddUIVertexTriangleStream(*output);
    ListPool<UIVertex>::Release(std::move(output));
}

void Shadow::ApplyShadow(std::vector<UIVertex>& verts, Color color, int start, int end, float x,
                         float y) const
{
    // Room for the copies is reserved once, so the appends below do not reallocate.
    const size_t needed = verts.size() + static_cast<size_t>(end - start);
    if (verts.capacity() < needed)
    {
        verts.reserve(needed);
    }
    const Color32 shadowColor = Color32::FromColor(color);
    for (int i = start; i < end; ++i)
    {
        UIVertex vertex = verts[static_cast<size_t>(i)];
        // The untouched vertex goes to the end before its slot is overwritten with the shadow. Six
        // vertices become twelve: 0 to 5 shadow, 6 to 11 original, and the later triangles draw on
        // top.
        verts.push_back(vertex);
        vertex.position.x += x;
        vertex.position.y += y;
        Color32 c = shadowColor;
        if (m_UseGraphicAlpha)
        {
            // Integer scaling that rounds down: shadow alpha 128 on vertex alpha 128 gives 16384 /
            // 255 = 64.
            c.a = static_cast<uint8_t>(c.a * vertex.color.a / 255);
        }
        vertex.color = c;
        verts[static_cast<size_t>(i)] = vertex;
    }
}

}  // namespace Engine
