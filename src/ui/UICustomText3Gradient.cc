// UICustomText3Gradient: twelve vertices and four triangles out for every six in.
#include "kestrel/ui/UICustomText3Gradient.h"

#include "kestrel/engine/ui/VertexHelper.h"

namespace KTOV_Lumen::Slot
{

using ::Engine::Color32;
using ::Engine::UIVertex;

namespace
{

// Channel by channel a x b / 256, rounded down: 255 x 255 gives 254.
Color32 Multiply(Color32 a, Color32 b)
{
    // The product is computed as int, so 255 x 255 = 65025 does not overflow before the shift.
    auto channel = [](uint8_t x, uint8_t y) { return static_cast<uint8_t>((x * y) >> 8); };
    return {channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b), channel(a.a, b.a)};
}

::Engine::Vector3 Half(::Engine::Vector3 a, ::Engine::Vector3 b)
{
    return {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f};
}

::Engine::Vector4 Half(::Engine::Vector4 a, ::Engine::Vector4 b)
{
    return {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f, (a.w + b.w) * 0.5f};
}

}  // namespace

std::vector<UIVertex>& UICustomText3Gradient::SharedVertices()
{
    // One buffer serves every instance and keeps its capacity between rebuilds, so one rebuild
    // must finish before another starts.
    static std::vector<UIVertex> s_Vertices;
    return s_Vertices;
}

void UICustomText3Gradient::ModifyMesh(::Engine::VertexHelper& vh)
{
    if (!IsActive())
    {
        return;
    }
    std::vector<UIVertex>& stream = SharedVertices();
    // Read before Clear, which empties the helper; the other order would lose the glyphs.
    vh.GetUIVertexStream(stream);
    vh.Clear();

    const Color32 top = Color32::FromColor(m_TopColor);
    const Color32 center = Color32::FromColor(m_CenterColor);
    const Color32 bottom = Color32::FromColor(m_BottomColor);
    auto corner = [this](UIVertex v, Color32 color)
    {
        // v is a copy, so the stream keeps the text's own colours, which middle still has to read.
        // Without MultiplyTextColor the gradient colour replaces the alpha as well.
        v.color = MultiplyTextColor ? Multiply(v.color, color) : color;
        return v;
    };
    auto middle = [this, center](const UIVertex& a, const UIVertex& b)
    {
        UIVertex v;
        v.position = Half(a.position, b.position);
        v.normal = Half(a.normal, b.normal);
        v.tangent = Half(a.tangent, b.tangent);
        v.uv0 = Half(a.uv0, b.uv0);
        v.uv1 = Half(a.uv1, b.uv1);
        v.uv2 = {0, 0, 0, 0};
        v.uv3 = {0, 0, 0, 0};
        v.color = MultiplyTextColor ? Multiply(Color32::Lerp(a.color, b.color, 0.5f), center) : center;
        return v;
    };

    // Adding to i instead of subtracting from the size avoids unsigned wrap-around when the stream
    // holds fewer than six vertices.
    for (size_t i = 0; i + 6 <= stream.size(); i += 6)
    {
        // The block runs top left, top right, bottom right, then bottom right, bottom left, top
        // left, so offsets 2 and 3 are the same corner and 5 is not needed.
        const UIVertex topLeft = corner(stream[i], top);
        const UIVertex topRight = corner(stream[i + 1], top);
        const UIVertex bottomRight = corner(stream[i + 3], bottom);
        const UIVertex bottomLeft = corner(stream[i + 4], bottom);
        const UIVertex leftCenter = middle(stream[i], stream[i + 4]);
        const UIVertex rightCenter = middle(stream[i + 1], stream[i + 2]);
        // Taken before AddVert moves the count. The second glyph starts at 12, and its triangles
        // are 12 to 14, 15 to 17, 18 to 20 and 21 to 23.
        const int k = vh.currentVertCount();
        for (const UIVertex* v :
             {&topLeft, &topRight, &rightCenter, &rightCenter, &leftCenter, &topLeft, &leftCenter,
              &rightCenter, &bottomRight, &bottomRight, &bottomLeft, &leftCenter})
        {
            vh.AddVert(*v);
        }
        for (int t = 0; t < 12; t += 3)
        {
            vh.AddTriangle(k + t, k + t + 1, k + t + 2);
        }
    }
    stream.clear();
}

}  // namespace KTOV_Lumen::Slot
