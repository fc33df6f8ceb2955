// InputField: the shown text follows the field's text; notification only on a change.
#include "engine/ui/InputField.h"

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

void InputField::Assign(std::string text, bool notify)
{
    if (text == m_Text)
    {
        return;
    }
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
