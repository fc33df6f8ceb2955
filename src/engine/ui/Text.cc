// Text: the fixed-pitch layout behind the mesh; quads go top-left, top-right, bottom-right,
// bottom-left, as the engine's glyph quads do.
#include "kestrel/engine/ui/Text.h"

#include <algorithm>
#include <string_view>

#include "kestrel/engine/ui/RectTransform.h"
#include "kestrel/engine/ui/TextGenerator.h"
#include "kestrel/engine/ui/VertexHelper.h"

namespace Engine
{

namespace
{

// Column 0 left, 1 centre, 2 right; row 0 upper, 1 middle, 2 lower.
int AnchorColumn(TextAnchor anchor)
{
    // Relies on the enum's numbering, three columns to a row: LowerCenter is 7, so column 1 and
    // row 2.
    return static_cast<int>(anchor) % 3;
}
int AnchorRow(TextAnchor anchor)
{
    return static_cast<int>(anchor) / 3;
}

// Bytes in the UTF-8 sequence that starts with lead (1 for a stray continuation byte).
size_t SequenceLength(unsigned char lead)
{
    // Tested from the longest form down, because each threshold also admits the lead bytes of
    // longer sequences.
    if (lead >= 0xF0)
    {
        return 4;
    }
    if (lead >= 0xE0)
    {
        return 3;
    }
    return lead >= 0xC0 ? 2 : 1;
}

}  // namespace

void Text::OnPopulateMesh(VertexHelper& vh)
{
    vh.Clear();
    const std::string_view text = m_Text;
    const Rect r = rectTransform()->rect();
    const float size = static_cast<float>(m_FontSize);
    const float advance = size * 0.5f;

    int lineCount = 1;
    for (char c : text)
    {
        lineCount += c == '\n' ? 1 : 0;
    }
    const float blockHeight = size * static_cast<float>(lineCount);
    const int row = AnchorRow(m_Alignment);
    // y grows upwards and top is the upper edge of the current line. Two lines at size 20 make a
    // block of 40; centred on y 0 it starts at 20 and the second line at 0.
    float top = row == 0 ? r.yMax() : (row == 1 ? r.center().y + blockHeight / 2 : r.yMin() + blockHeight);

    UIVertex quad[4];
    for (UIVertex& corner : quad)
    {
        corner.color = Color32::FromColor(color());
    }
    // Captures by reference, so each quad uses the current top as the loop below lowers it; the
    // corners' colour, set once above, is kept.
    auto addQuad = [&](float left, float width)
    {
        quad[0].position = {left, top, 0};
        quad[1].position = {left + width, top, 0};
        quad[2].position = {left + width, top - size, 0};
        quad[3].position = {left, top - size, 0};
        quad[0].uv0 = {0, 1, 0, 0};
        quad[1].uv0 = {1, 1, 0, 0};
        quad[2].uv0 = {1, 0, 0, 0};
        quad[3].uv0 = {0, 0, 0, 0};
        vh.AddUIVertexQuad(quad);
    };

    size_t lineStart = 0;
    // The comparison includes the end, so text finishing in a line feed still gets its empty last
    // line; empty text passes once and adds no quads.
    while (lineStart <= text.size())
    {
        // Without a further line feed find returns npos, which min turns into the text's end.
        const size_t lineEnd = std::min(text.find('\n', lineStart), text.size());
        const std::string_view line = text.substr(lineStart, lineEnd - lineStart);
        const float width = TextGenerator::GetPreferredWidth(line, m_FontSize, 1);
        const int column = AnchorColumn(m_Alignment);
        // The width uses the same half-size advance as the quads, so they line up: four characters
        // at size 20 are 40 wide and, centred on x 0, start at -20.
        float pen = column == 0 ? r.xMin() : (column == 1 ? r.center().x - width / 2 : r.xMax() - width);
        for (size_t i = 0; i < line.size();)
        {
            const size_t length = SequenceLength(static_cast<unsigned char>(line[i]));
            addQuad(pen, advance);
            // A four-byte sequence is a surrogate pair in UTF-16; the extra zero-width quad keeps
            // quad numbers equal to UTF-16 indices without moving the pen.
            if (length == 4)
            {
                addQuad(pen + advance, 0);  // the second UTF-16 unit of the pair
            }
            pen += advance;
            // A sequence cut short by the line's end carries i past the size, which ends the loop.
            i += length;
        }
        // The last line leaves before the feed quad is added, so "a\nb" makes three quads.
        if (lineEnd == text.size())
        {
            break;
        }
        addQuad(pen, 0);  // the line feed
        top -= size;
        lineStart = lineEnd + 1;
    }
}

}  // namespace Engine
