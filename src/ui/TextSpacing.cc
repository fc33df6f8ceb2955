// TextSpacing: the stream is read once; each moved vertex also goes back to its quad corner.
#include "kestrel/ui/TextSpacing.h"

#include <string_view>
#include <vector>

#include "kestrel/engine/object/Debug.h"
#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/ui/ListPool.h"
#include "kestrel/engine/ui/Text.h"
#include "kestrel/engine/ui/VertexHelper.h"
#include "kestrel/framework/core/Utility.Text.h"

namespace
{

using Alignment = TextSpacing::HorizontalAligmentType;

Alignment AlignmentOf(::Engine::TextAnchor anchor)
{
    switch (anchor)
    {
        case ::Engine::TextAnchor::UpperLeft:
        case ::Engine::TextAnchor::MiddleLeft:
        case ::Engine::TextAnchor::LowerLeft:
            return Alignment::Left;
        case ::Engine::TextAnchor::UpperCenter:
        case ::Engine::TextAnchor::MiddleCenter:
        case ::Engine::TextAnchor::LowerCenter:
            return Alignment::Center;
        default:
            return Alignment::Right;
    }
}

// The line model over the text: each line's characters plus its line feed; the last of several
// lines has none, while a single line still counts one.
std::vector<TextSpacing::Line> LinesOf(std::string_view text)
{
    std::vector<TextSpacing::Line> lines;
    size_t start = 0;
    while (true)
    {
        const size_t end = text.find('\n', start);
        const bool last = end == std::string_view::npos;
        // Lengths count UTF-16 units while start and end stay byte offsets into the text, so a
        // character of several bytes does not claim a quad per byte.
        const auto length = static_cast<int>(VEX::Kestrel::Core::Utility::Text::Utf16Length(
            text.substr(start, last ? std::string_view::npos : end - start)));
        if (lines.empty())
        {
            lines.emplace_back(0, length + 1);
        }
        else
        {
            // The lines tile the vertex numbers without gaps: for "AB\nCD" the first line takes 3
            // x 6 vertices, 0 to 17, its feed included, and the second takes 18 to 29.
            lines.emplace_back(lines.back().EndVertexIndex + 1, last ? length : length + 1);
        }
        if (last)
        {
            return lines;
        }
        start = end + 1;
    }
}

}  // namespace

void TextSpacing::ModifyMesh(::Engine::VertexHelper& vh)
{
    if (!IsActive() || vh.currentVertCount() == 0)
    {
        return;
    }
    const auto* text = GetComponent<::Engine::Text>();
    if (text == nullptr)
    {
        ::Engine::Debug::LogError("Missing Text component", this);
        return;
    }
    const Alignment alignment = AlignmentOf(text->alignment());
    const std::vector<Line> lines = LinesOf(text->text());

    auto stream = ::Engine::ListPool<::Engine::UIVertex>::Get();
    vh.GetUIVertexStream(*stream);
    const int streamCount = static_cast<int>(stream->size());
    for (size_t k = 0; k < lines.size(); ++k)
    {
        const Line& line = lines[k];
        const int s = line.StartVertexIndex;
        // With several lines, c is six per character before the feed plus five. The last line has
        // no feed of its own, so six are added to match: both lines of "AB\nCD" get 17.
        const int c = line.EndVertexIndex - s + (k + 1 == lines.size() ? 6 : 0);
        for (int j = s; j <= line.EndVertexIndex && j < streamCount; ++j)
        {
            float steps = 0;
            switch (alignment)
            {
                case Alignment::Left:
                    steps = static_cast<float>((j - s) / 6);
                    break;
                case Alignment::Center:
                    // Whole division gives the six vertices of a character one step. The half step
                    // for an even count puts the centre between two characters: c = 17 gives -0.5
                    // and 0.5, c = 23 gives -1, 0 and 1.
                    steps = static_cast<float>((j - s) / 6 - c / 12) + ((c / 6) % 2 == 0 ? 0.5f : 0.0f);
                    break;
                case Alignment::Right:
                    // Relies on division rounding towards zero: with c = 17 the first six vertices
                    // give -1 and the next six 0, so the last character stays put.
                    steps = static_cast<float>((j - c - s) / 6 + 1);
                    break;
            }
            ::Engine::UIVertex& vertex = (*stream)[static_cast<size_t>(j)];
            vertex.position.x += Spacing * steps;
            const int corner = j % 6;
            // Stream corners 0, 1, 2 and 4 are quad vertices 0, 1, 2 and 3; corners 3 and 5 repeat
            // 2 and 0 and are skipped. Vertex 10 is corner 4 of the second quad, so it goes to 1 x
            // 4 + 3 = 7.
            const int quadVertex = (j / 6) * 4 + (corner == 4 ? 3 : corner);
            if ((corner <= 2 || corner == 4) && quadVertex < vh.currentVertCount())
            {
                vh.SetUIVertex(vertex, quadVertex);
            }
        }
    }
    ::Engine::ListPool<::Engine::UIVertex>::Release(std::move(stream));
}
