// Text: a UI graphic that shows a line or block of text in a font.
#pragma once

#include <string>

#include "kestrel/engine/object/Ref.h"
#include "kestrel/engine/rendering/Font.h"
#include "kestrel/engine/ui/Graphic.h"

namespace Engine
{

// Where a text sits in its rect.
enum class TextAnchor
{
    UpperLeft = 0,
    UpperCenter = 1,
    UpperRight = 2,
    MiddleLeft = 3,
    MiddleCenter = 4,
    MiddleRight = 5,
    LowerLeft = 6,
    LowerCenter = 7,
    LowerRight = 8,
};

// Stands for the engine's built-in UI text. Its mesh is one quad a UTF-16 unit, the line feed
// included (a zero-width quad), laid out with TextGenerator's fixed pitch: each unit half the
// font size wide, each line the font size high, the block placed in the rect by the alignment.
class Text : public Graphic
{
public:
    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<Graphic>();
        d.Field("m_Text", &Text::m_Text)
            .Field("m_Font", &Text::m_Font)
            .Field("m_FontSize", &Text::m_FontSize)
            .Field("m_SupportRichText", &Text::m_SupportRichText)
            .Field("m_HorizontalOverflow", &Text::m_HorizontalOverflow)
            .Field("m_Alignment", &Text::m_Alignment);
    }

    // Whether a line longer than the rect wraps or runs past it.
    enum class HorizontalWrapMode
    {
        Wrap = 0,
        Overflow = 1,
    };

    Text() = default;

    const std::string& text() const { return m_Text; }
    virtual void SetText(std::string text)
    {
        m_Text = std::move(text);
        SetVerticesDirty();
    }
    Font* font() const { return m_Font.Get(); }
    void SetFont(Font* font) { m_Font = font; }
    int fontSize() const { return m_FontSize; }
    void SetFontSize(int size)
    {
        m_FontSize = size;
        SetVerticesDirty();
    }
    TextAnchor alignment() const { return m_Alignment; }
    void SetAlignment(TextAnchor alignment)
    {
        m_Alignment = alignment;
        SetVerticesDirty();
    }
    bool supportRichText() const { return m_SupportRichText; }
    // Pixels per world unit of the text; headless canvases do not scale, so 1.
    float pixelsPerUnit() const { return 1; }
    void SetSupportRichText(bool value) { m_SupportRichText = value; }
    HorizontalWrapMode horizontalOverflow() const { return m_HorizontalOverflow; }
    void SetHorizontalOverflow(HorizontalWrapMode mode) { m_HorizontalOverflow = mode; }

protected:
    void OnPopulateMesh(VertexHelper& vh) override;

private:
    std::string m_Text;
    Ref<Font> m_Font;
    int m_FontSize = 14;
    bool m_SupportRichText = true;
    HorizontalWrapMode m_HorizontalOverflow = HorizontalWrapMode::Wrap;
    TextAnchor m_Alignment = TextAnchor::UpperLeft;
};

}  // namespace Engine
