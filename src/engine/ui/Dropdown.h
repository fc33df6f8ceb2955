// Dropdown: a UI control that lets the player pick one of a list of options.
#pragma once

#include <string>
#include <vector>

#include "kestrel/engine/object/Ref.h"
#include "kestrel/engine/rendering/Sprite.h"
#include "kestrel/engine/ui/Selectable.h"
#include "kestrel/engine/ui/Text.h"
#include "kestrel/engine/ui/UIEvent.h"

namespace Engine
{

// Stands for the engine's UI dropdown. The value is an index into the options, kept within
// 0..count-1 (0 with no options). SetValue notifies onValueChanged only when the value changes;
// SetValueWithoutNotify never does. Headless the host or a test picks with SetValue.
class Dropdown : public Selectable
{
public:
    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<Selectable>();
        d.Field("m_Options", &Dropdown::m_Options,
                [](auto& option) { option.Field("m_Text", &OptionData::text); })
            .Field("m_Value", &Dropdown::m_Value)
            .Field("m_CaptionText", &Dropdown::m_CaptionText);
    }

    struct OptionData
    {
        std::string text;
        Ref<Sprite> image;
    };
    using DropdownEvent = UIEvent<int>;

    Dropdown() = default;

    const std::vector<OptionData>& options() const { return m_Options; }
    void SetOptions(std::vector<OptionData> options);
    void AddOptions(const std::vector<std::string>& texts);
    void AddOptions(const std::vector<OptionData>& options);
    void ClearOptions();

    int value() const { return m_Value; }
    void SetValue(int value);
    void SetValueWithoutNotify(int value);
    // Shows the chosen option's text in captionText (when set).
    void RefreshShownValue();

    Text* captionText() const { return m_CaptionText.Get(); }
    void SetCaptionText(Text* text) { m_CaptionText = text; }

    DropdownEvent& onValueChanged() { return m_OnValueChanged; }

private:
    void Assign(int value, bool notify);
    int Clamp(int value) const;

    std::vector<OptionData> m_Options;
    int m_Value = 0;
    Ref<Text> m_CaptionText;
    DropdownEvent m_OnValueChanged;
};

}  // namespace Engine
