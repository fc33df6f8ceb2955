// Text: a UI graphic that shows a line or block of text in a font.
#pragma once

#include <string>

#include "kestrel/engine/object/Ref.h"
#include "kestrel/engine/rendering/Font.h"
#include "kestrel/engine/ui/Graphic.h"

namespace Engine
{

// Stands for the engine's built-in UI text; headless the text is kept, not laid out.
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
            .Field("m_HorizontalOverflow", &Text::m_HorizontalOverflow);
    }

    // Whether a line longer than the rect wraps or runs past it.
    enum class HorizontalWrapMode
    {
        Wrap = 0,
        Overflow = 1,
    };

    Text() = default;

    const std::string& text() const { return m_Text; }
    virtual void SetText(std::string text) { m_Text = std::move(text); }
    Font* font() const { return m_Font.Get(); }
    void SetFont(Font* font) { m_Font = font; }
    int fontSize() const { return m_FontSize; }
    void SetFontSize(int size) { m_FontSize = size; }
    bool supportRichText() const { return m_SupportRichText; }
    // Pixels per world unit of the text; headless canvases do not scale, so 1.
    float pixelsPerUnit() const { return 1; }
    void SetSupportRichText(bool value) { m_SupportRichText = value; }
    HorizontalWrapMode horizontalOverflow() const { return m_HorizontalOverflow; }
    void SetHorizontalOverflow(HorizontalWrapMode mode) { m_HorizontalOverflow = mode; }

private:
    std::string m_Text;
    Ref<Font> m_Font;
    int m_FontSize = 14;
    bool m_SupportRichText = true;
    HorizontalWrapMode m_HorizontalOverflow = HorizontalWrapMode::Wrap;
};

}  // namespace Engine
