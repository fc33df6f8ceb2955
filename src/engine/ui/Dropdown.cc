// Dropdown: one assignment path for both notifying and quiet value changes.
#include "kestrel/engine/ui/Dropdown.h"

#include <algorithm>

namespace Engine
{

// Holds the option list and the chosen index, and keeps the caption text in step with them. Both
// setters go through Assign, which clamps, stores, refreshes the caption and optionally notifies;
// changes to the list refresh the caption without notifying.
void Dropdown::SetOptions(std::vector<OptionData> options)
{
    m_Options = std::move(options);
    RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<std::string>& texts)
{
    for (const std::string& text : texts)
    {
        m_Options.push_back(OptionData{text, nullptr});
    }
    RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<OptionData>& options)
{
    m_Options.insert(m_Options.end(), options.begin(), options.end());
    RefreshShownValue();
}

void Dropdown::ClearOptions()
{
    m_Options.clear();
    m_Value = 0;
    RefreshShownValue();
}

void Dropdown::SetValue(int value)
{
    Assign(value, true);
}

void Dropdown::SetValueWithoutNotify(int value)
{
    Assign(value, false);
}

int Dropdown::Clamp(int value) const
{
    // Needed before the clamp, whose upper bound would be -1 here, and std::clamp is undefined
    // when the bounds are reversed.
    if (m_Options.empty())
    {
        return 0;
    }
    return std::clamp(value, 0, static_cast<int>(m_Options.size()) - 1);
}

void Dropdown::Assign(int value, bool notify)
{
    const int clamped = Clamp(value);
    // Compares the clamped value: with 3 options and value 2, SetValue(9) becomes 2 and notifies
    // nobody.
    if (clamped == m_Value)
    {
        return;
    }
    m_Value = clamped;
    RefreshShownValue();
    if (notify)
    {
        // Comes last, so listeners already see the new value and caption.
        m_OnValueChanged.Invoke(m_Value);
    }
}

void Dropdown::RefreshShownValue()
{
    if (Text* caption = captionText())
    {
        // Value 4 with 3 options reads option 2; an empty list has no option 0 to read, hence the
        // empty text.
        caption->SetText(m_Options.empty() ? std::string()
                                           : m_Options[static_cast<size_t>(Clamp(m_Value))].text);
    }
}

}  // namespace Engine
