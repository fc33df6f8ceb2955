// UITextShrinker: the width goes through LuaUtils.SetWidth, the one home of "width with the
// current anchors".
#include "kestrel/ui/UITextShrinker.h"

#include <string>

#include "kestrel/engine/object/Debug.h"
#include "kestrel/engine/object/GameObject.h"
#include "kestrel/framework/core/Utility.Text.h"
#include "kestrel/shell/LuaUtils.h"

namespace KTOV_Lumen::Slot
{

// Fits long text on one line by scaling the rect down and widening it by the inverse, so more
// characters share the same on-screen width. Awake and Refresh both look up the text and rect if
// they are still unset. Refresh computes from the defaults and not from the current scale, so
// repeated calls don't compound.
void UITextShrinker::FindParts()
{
    if (m_Text.Get() == nullptr)
    {
        m_Text = GetComponent<::Engine::Text>();
    }
    if (m_RectTransform.Get() == nullptr)
    {
        m_RectTransform = GetComponent<::Engine::RectTransform>();
    }
}

void UITextShrinker::Awake()
{
    FindParts();
    Refresh();
}

void UITextShrinker::Refresh()
{
    FindParts();
    ::Engine::Text* text = m_Text.Get();
    ::Engine::RectTransform* rect = m_RectTransform.Get();
    if (text == nullptr || rect == nullptr)
    {
        return;
    }
    text->SetHorizontalOverflow(::Engine::Text::HorizontalWrapMode::Overflow);
    const int64_t length = VEX::Kestrel::Core::Utility::Text::Utf16Length(text->text());
    float scale = 1;
    if (m_ShrinkLength < 2)
    {
        ::Engine::Debug::LogWarning("UITextShrinker: m_ShrinkLength " + std::to_string(m_ShrinkLength) +
                                        " is below 2; the text is not shrunk.",
                                    this);
    }
    else if (length >= m_ShrinkLength)
    {
        // With the limit at 12, 22 units give 11 / 22 = 0.5 and a width of 800 / 0.5 = 1600, which
        // shows as 800.
        scale = static_cast<float>(m_ShrinkLength - 1) / static_cast<float>(length);
    }
    rect->SetLocalScale(::Engine::Vector3(1, 1, 1) * (scale * m_DefaultScale));
    LuaUtils::SetWidth(rect, m_DefaultWidth / scale);
}

}  // namespace KTOV_Lumen::Slot
