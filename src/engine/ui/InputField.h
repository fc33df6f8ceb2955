// InputField: a UI control in which the player types a line of text.
#pragma once

#include <functional>
#include <string>

#include "kestrel/engine/object/Ref.h"
#include "kestrel/engine/ui/Selectable.h"
#include "kestrel/engine/ui/Text.h"
#include "kestrel/engine/ui/UIEvent.h"

namespace Engine
{

// Stands for the engine's UI input field. SetText notifies onValueChanged when the text changes;
// SetTextWithoutNotify never does; EndEdit (headless: the host or a test ends the editing)
// invokes onEndEdit with the text. The text is shown in textComponent when one is set.
// TypeCharacter is the player typing one character at the end of the text (headless: the host
// or a test types); onValidateInput, when set, decides what is inserted.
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
    // (text, insertion index in UTF-16 units, typed code point) -> the code point to insert, or
    // 0 to insert nothing.
    using OnValidateInput = std::function<char32_t(const std::string&, int, char32_t)>;

    InputField() = default;

    const std::string& text() const { return m_Text; }
    void SetText(std::string text);
    void SetTextWithoutNotify(std::string text);
    void EndEdit();
    // Inserts what the validator returns (the character itself without one) and notifies as
    // SetText does; a surrogate or a value past U+10FFFF inserts U+FFFD.
    void TypeCharacter(char32_t c);

    Text* textComponent() const { return m_TextComponent.Get(); }
    void SetTextComponent(Text* text) { m_TextComponent = text; }

    OnChangeEvent& onValueChanged() { return m_OnValueChanged; }
    SubmitEvent& onEndEdit() { return m_OnEndEdit; }
    const OnValidateInput& onValidateInput() const { return m_OnValidateInput; }
    void SetOnValidateInput(OnValidateInput validator) { m_OnValidateInput = std::move(validator); }

private:
    void Assign(std::string text, bool notify);

    std::string m_Text;
    Ref<Text> m_TextComponent;
    OnChangeEvent m_OnValueChanged;
    SubmitEvent m_OnEndEdit;
    OnValidateInput m_OnValidateInput;
};

}  // namespace Engine
