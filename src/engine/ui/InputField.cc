// InputField: the shown text follows the field's text; notification only on a change.
#include "kestrel/engine/ui/InputField.h"

#include "kestrel/framework/core/SaturatingCast.h"
#include "kestrel/framework/core/Utility.Text.h"

namespace Engine
{

void InputField::SetText(std::string text)
{
    Assign(std::move(text), true);
}

void InputField::SetTextWithoutNotify(std::string text)
{
    Assign(std::move(text), false);
}

void InputField::EndEdit()
{
    m_OnEndEdit.Invoke(m_Text);
}

void InputField::TypeCharacter(char32_t c)
{
    using VEX::Kestrel::Core::Utility::Text;
    if (m_OnValidateInput)
    {
        c = m_OnValidateInput(m_Text, VEX::Kestrel::Core::SaturatingCast<int>(Text::Utf16Length(m_Text)), c);
    }
    if (c == 0)
    {
        return;
    }
    // Works on a copy because Assign compares against m_Text: appended in place, the text would
    // look unchanged and nobody would be notified.
    std::string text = m_Text;
    Text::AppendCodePoint(text, c);
    Assign(std::move(text), true);
}

void InputField::Assign(std::string text, bool notify)
{
    if (text == m_Text)
    {
        return;
    }
    // Stored before the label and the listeners are updated, so a listener reading text() sees the
    // new value, and one setting the same text again stops at the test above.
    m_Text = std::move(text);
    if (Text* shown = textComponent())
    {
        shown->SetText(m_Text);
    }
    if (notify)
    {
        m_OnValueChanged.Invoke(m_Text);
    }
}

}  // namespace Engine
