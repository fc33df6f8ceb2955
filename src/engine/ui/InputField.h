// InputField: a UI control in which the player types a line of text.
#pragma once

#include <string>

#include "engine/object/Ref.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIEvent.h"

namespace Engine
{

// Stands for the engine's UI input field. SetText notifies onValueChanged when the text changes;
// SetTextWithoutNotify never does; EndEdit (headless: the host or a test ends the editing)
// invokes onEndEdit with the text. The text is shown in textComponent when one is set.
class InputField : public Selectable
{
public:
    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<Selectable>();
        d.Field("m_Text", &InputField::m_Text).Field("m_TextComponent", &InputField::m_TextComponent);
    }

    using OnChangeEvent = UIEvent<std::string>;
    using SubmitEvent = UIEvent<std::string>;

    InputField() = default;

    const std::string& text() const { return m_Text; }
    void SetText(std::string text);
    void SetTextWithoutNotify(std::string text);
    void EndEdit();

    Text* textComponent() const { return m_TextComponent.Get(); }
    void SetTextComponent(Text* text) { m_TextComponent = text; }

    OnChangeEvent& onValueChanged() { return m_OnValueChanged; }
    SubmitEvent& onEndEdit() { return m_OnEndEdit; }

private:
    void Assign(std::string text, bool notify);

    std::string m_Text;
    Ref<Text> m_TextComponent;
    OnChangeEvent m_OnValueChanged;
    SubmitEvent m_OnEndEdit;
};

}  // namespace Engine
