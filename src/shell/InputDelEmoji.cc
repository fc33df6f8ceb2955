// InputDelEmoji: texts are walked by code point (never inside a UTF-16 surrogate pair); weights
// count UTF-16 units, so the limit means what it meant for the field's UTF-16 text.
#include "kestrel/shell/InputDelEmoji.h"

#include <algorithm>

#include "kestrel/engine/object/Debug.h"
#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/Utility.Text.h"

namespace
{

using VEX::Kestrel::Core::Utility::Text;

// With a 16-bit wchar_t the casts below would cut U+1F600 down to 0xF600, and the range tests
// would see the wrong character.
static_assert(sizeof(wchar_t) == 4, "patterns match code points as wide characters");

std::wstring CodePoints(std::string_view text)
{
    std::wstring out;
    size_t pos = 0;
    while (pos < text.size())
    {
        // NextCodePoint moves pos past the character it reads, which is what ends the loop. The
        // letter a followed by U+1F600 gives two wide characters.
        out += static_cast<wchar_t>(Text::NextCodePoint(text, pos));
    }
    return out;
}

// A character outside the basic plane is a surrogate pair in UTF-16.
bool IsSurrogateInUtf16(char32_t c)
{
    return c >= 0x10000 || (c >= 0xD800 && c <= 0xDFFF);
}

// The pattern is converted the same way as the texts, so both sides compare code point by code
// point. A malformed pattern throws std::regex_error, which AddPatterns reports and Matches
// absorbs.
std::shared_ptr<const std::wregex> Compile(const std::string& pattern)
{
    return std::make_shared<const std::wregex>(CodePoints(pattern), std::regex_constants::ECMAScript);
}

// The weight of one UTF-16 unit of c by the type; 0 for an unknown type.
int UnitWeight(InputDelEmoji::SplitType type, char32_t c)
{
    const bool wide = c >= 0x80;
    switch (type)
    {
        case InputDelEmoji::SplitType::ASCII:
            // Not ASCII becomes "?", and "?" weighs as much as what it replaces.
            return wide || c == '?' ? 2 : 1;
        case InputDelEmoji::SplitType::GB:
        case InputDelEmoji::SplitType::UTF8:
            return wide ? 2 : 1;
        // The wide range starts later here than for the other types: U+00E9 weighs 1 as Unicode
        // but 2 as GB or UTF8.
        case InputDelEmoji::SplitType::Unicode:
            return c > 0xFF ? 2 : 1;
    }
    return 0;
}

// Writes each byte in binary, highest bit first and without leading zeros: the letter A (0x41)
// gives 1000001 and two spaces. A zero byte never enters the bit loop, hence the separate "0".
std::string Utf8Bits(char32_t c)
{
    std::string bytes;
    Text::AppendCodePoint(bytes, c);
    std::string line;
    for (unsigned char b : bytes)
    {
        std::string bits;
        for (unsigned v = b; v != 0; v >>= 1)
        {
            bits.insert(bits.begin(), static_cast<char>('0' + (v & 1)));
        }
        line += bits.empty() ? "0" : bits;
        line += "  ";
    }
    return line;
}

}  // namespace

void InputDelEmoji::Awake()
{
    patterns.push_back(kSurrogatePattern);
    patterns.push_back(kDingbatPattern);
    Engine::InputField* field = input.Get();
    if (field == nullptr)
    {
        throw VEX::Kestrel::Core::NullReferenceException();
    }
    // The callbacks hold a Ref instead of the bare this pointer, so they can test whether the
    // component still exists. Once it is gone, typed characters pass unfiltered and the labels are
    // left alone.
    Engine::Ref<InputDelEmoji> self(this);
    field->SetOnValidateInput([self](const std::string& text, int index, char32_t c)
                              { return self ? self->MyOnValidateInput(text, index, c) : c; });
    field->onEndEdit().AddListener(Engine::InputField::SubmitEvent::Listener::FromCallable(
        [self](std::string text)
        {
            if (self && self->tex)
            {
                self->tex->SetText(std::move(text));
            }
        }));
    field->onValueChanged().AddListener(Engine::InputField::OnChangeEvent::Listener::FromCallable(
        [self](std::string text)
        {
            if (self && self->tex1)
            {
                self->tex1->SetText(std::move(text));
            }
        }));
}

// Only the added character is tested; the text around it is not read. A pattern that needs two
// characters, such as ab, therefore cannot match while typing, though BEmoji can find it in a
// whole text.
char32_t InputDelEmoji::MyOnValidateInput(const std::string& text, int charIndex, char32_t addedChar)
{
    if (patterns.empty())
    {
        return addedChar;
    }
    const std::wstring one(1, static_cast<wchar_t>(addedChar));
    for (const std::string& pattern : patterns)
    {
        if (Matches(pattern, one))
        {
            return 0;
        }
    }
    return addedChar;
}

bool InputDelEmoji::BEmoji(const std::string& text)
{
    const std::wstring points = CodePoints(text);
    return std::any_of(patterns.begin(), patterns.end(),
                       [&](const std::string& pattern) { return Matches(pattern, points); });
}

void InputDelEmoji::AddPatterns(const std::string& pattern)
{
    // The built-in patterns are never compiled, as Matches recognises them by their text before it
    // looks in m_Compiled. A pattern already in the map is not compiled again, but it is still
    // appended to the list, so duplicates are possible.
    if (pattern != kSurrogatePattern && pattern != kDingbatPattern && !m_Compiled.contains(pattern))
    {
        try
        {
            // Compiling comes before the append below, so a throw leaves both the map and the list
            // as they were.
            m_Compiled.emplace(pattern, Compile(pattern));
        }
        catch (const std::regex_error& e)
        {
            throw VEX::Kestrel::Core::ArgumentException("Invalid pattern '" + pattern + "': " + e.what(),
                                                        "pattern");
        }
    }
    patterns.push_back(pattern);
}

// The built-in patterns go too, after which the filter accepts every character until patterns are
// added again. Compiled expressions stay in m_Compiled for reuse.
void InputDelEmoji::ClearPatterns(const std::string&)
{
    patterns.clear();
}

bool InputDelEmoji::Matches(const std::string& pattern, const std::wstring& text)
{
    if (pattern == kSurrogatePattern)
    {
        return std::any_of(text.begin(), text.end(),
                           [](wchar_t c) { return IsSurrogateInUtf16(static_cast<char32_t>(c)); });
    }
    if (pattern == kDingbatPattern)
    {
        return std::any_of(text.begin(), text.end(), [](wchar_t c) { return c >= 0x2702 && c <= 0x27B0; });
    }
    auto found = m_Compiled.find(pattern);
    if (found == m_Compiled.end())
    {
        // A pattern the scene set: compiled on first use; an invalid one matches nothing.
        std::shared_ptr<const std::wregex> compiled;
        try
        {
            compiled = Compile(pattern);
        }
        catch (const std::regex_error&)
        {
        }
        // A failed compile is stored as null, so an invalid pattern is not compiled anew for each
        // typed character.
        found = m_Compiled.emplace(pattern, std::move(compiled)).first;
    }
    // regex_search accepts a match anywhere in the text; the pattern need not cover all of it.
    return found->second != nullptr && std::regex_search(text, *found->second);
}

void InputDelEmoji::Check()
{
    // GetSplitName throws when the field is missing, so it must run before the field is
    // dereferenced on the next line.
    std::string cut = GetSplitName(m_SplitType);
    input.Get()->SetText(std::move(cut));
}

std::string InputDelEmoji::GetSplitName(SplitType type)
{
    Engine::InputField* field = input.Get();
    if (field == nullptr)
    {
        throw VEX::Kestrel::Core::NullReferenceException();
    }
    // The letter a weighs 1 under each known type, so 0 marks an unknown one. Without this test
    // every weight would be 0 and the limit would never be reached.
    if (UnitWeight(type, 'a') == 0)
    {
        return {};
    }
    // Each UTF-16 unit weighs at least 1, so CHARACTER_LIMIT + 1 units are enough to decide the
    // cut: 13 for the default 12. The sum is done in 64 bits so the largest int does not overflow,
    // and a negative limit gives 0 units.
    const int64_t units = std::max<int64_t>(0, static_cast<int64_t>(CHARACTER_LIMIT) + 1);
    const std::string cut = Text::Utf16Substring(field->text(), 0, units);
    int64_t weight = 0;
    size_t pos = 0;
    while (pos < cut.size())
    {
        size_t next = pos;
        const char32_t c = Text::NextCodePoint(cut, next);
        if (type == SplitType::UTF8)
        {
            Engine::Debug::Log("[" + cut + "]" + Utf8Bits(c));
        }
        // A character outside the basic plane weighs 2 * 2 = 4 under each type, so with a limit of
        // 12 three of them fit and a fourth is cut.
        weight += UnitWeight(type, c) * (c >= 0x10000 ? 2 : 1);
        if (weight > CHARACTER_LIMIT)
        {
            break;
        }
        // pos moves only once the character has fitted, so it ends on a character boundary. A
        // weight equal to the limit is still kept.
        pos = next;
    }
    return cut.substr(0, pos);
}
