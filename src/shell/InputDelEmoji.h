// InputDelEmoji: a component on a text input field that refuses emoji and other listed characters
// while the player types, mirrors the text into two labels, and cuts the text to a weighted length.
#pragma once

#include <map>
#include <memory>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "kestrel/engine/object/Ref.h"
#include "kestrel/engine/object/ScriptBehaviour.h"
#include "kestrel/engine/ui/InputField.h"
#include "kestrel/engine/ui/Text.h"

// The two built-in patterns are matched natively: "\p{Cs}" stands for any UTF-16 surrogate, so
// every character outside the basic plane (most emoji); "[\u2702-\u27B0]" for the dingbats.
// Other patterns are ECMAScript regular expressions over the text's code points. Characters are
// refused silently. Main thread only.
class InputDelEmoji : public Engine::ScriptBehaviour
{
public:
    enum class SplitType
    {
        ASCII = 1,
        GB = 2,
        Unicode = 3,
        UTF8 = 4,
    };

    template <class D>
    static void Describe(D& d)
    {
        d.template Base<Engine::ScriptBehaviour>();
        d.Field("patterns", &InputDelEmoji::patterns)
            .Field("input", &InputDelEmoji::input)
            .Field("tex", &InputDelEmoji::tex)
            .Field("tex1", &InputDelEmoji::tex1)
            .Field("CHARACTER_LIMIT", &InputDelEmoji::CHARACTER_LIMIT)
            .Field("m_SplitType", &InputDelEmoji::m_SplitType)
            .Method("BEmoji", &InputDelEmoji::BEmoji)
            .Method("AddPatterns", &InputDelEmoji::AddPatterns)
            .Method("ClearPatterns", &InputDelEmoji::ClearPatterns)
            .Method("Check", &InputDelEmoji::Check)
            .Method("GetSplitName", &InputDelEmoji::GetSplitName);
    }

    static constexpr const char* kSurrogatePattern = "\\p{Cs}";
    static constexpr const char* kDingbatPattern = "[\\u2702-\\u27B0]";

    std::vector<std::string> patterns;
    Engine::Ref<Engine::InputField> input;
    Engine::Ref<Engine::Text> tex;
    Engine::Ref<Engine::Text> tex1;
    int CHARACTER_LIMIT = 12;
    SplitType m_SplitType = SplitType::ASCII;

    // The filter the input field calls per typed character: 0 (nothing inserted) when the
    // character matches a pattern, else the character.
    char32_t MyOnValidateInput(const std::string& text, int charIndex, char32_t addedChar);
    // Whether the text matches any pattern.
    bool BEmoji(const std::string& text);
    // A pattern that is no valid regular expression is an ArgumentException; nothing is added.
    void AddPatterns(const std::string& pattern);
    // Empties the list; the argument is not read.
    void ClearPatterns(const std::string& ignored);
    // The field's text becomes GetSplitName(m_SplitType).
    void Check();
    // The field's text cut where its weight would pass CHARACTER_LIMIT: 1 per character, 2 for a
    // wide one by the type's rule, and a character outside the basic plane weighs as its two
    // UTF-16 units (2 each) and is kept or cut whole. The empty text for an unknown type.
    std::string GetSplitName(SplitType type);

protected:
    // Adds the built-in patterns and hooks the field: the filter, tex on end of editing, tex1 on
    // every change. A missing field raises NullReferenceException (after the patterns are added).
    void Awake() override;

private:
    bool Matches(const std::string& pattern, const std::wstring& text);

    // Compiled patterns by text, so the list itself stays plain text.
    std::map<std::string, std::shared_ptr<const std::wregex>, std::less<>> m_Compiled;
};
