// Utility::Text: composite formatting ("{0}", "{1}" ...) through the string-builder cache, and the
// UTF-16 counting helpers used wherever the system measures or cuts text in UTF-16 code units.
#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace VEX::Kestrel::Core
{

class StringBuilder;

// An enumeration formats as its name when an unqualified ToString(E) is found for it.
template <class E>
concept NamedEnum = std::is_enum_v<E> && requires(E e)
{
    {
        ToString(e)
        } -> std::convertible_to<std::string_view>;
};

// One format argument: none, text, integer, floating point, bool or an enumeration.
class FormatArg
{
public:
    enum class Kind : uint8_t
    {
        None,
        Text,
        Signed,
        Unsigned,
        Float,
        Double,
        Bool
    };

    FormatArg(std::nullptr_t) {}
    FormatArg(const char* text) : m_Kind(text ? Kind::Text : Kind::None), m_Text(text ? text : "") {}
    FormatArg(std::string_view text) : m_Kind(Kind::Text), m_Text(text) {}
    FormatArg(const std::string& text) : m_Kind(Kind::Text), m_Text(text) {}
    FormatArg(bool value) : m_Kind(Kind::Bool) { m_Int = value ? 1 : 0; }
    FormatArg(char c) : m_Kind(Kind::Text), m_Text(&m_Char, 1), m_Char(c) {}
    template <std::signed_integral T>
    requires(!std::same_as<T, char>) FormatArg(T value) : m_Kind(Kind::Signed)
    {
        m_Int = static_cast<int64_t>(value);
    }
    template <std::unsigned_integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char>) FormatArg(T value) : m_Kind(Kind::Unsigned)
    {
        m_UInt = static_cast<uint64_t>(value);
    }
    FormatArg(float value) : m_Kind(Kind::Float) { m_Float = value; }
    FormatArg(double value) : m_Kind(Kind::Double) { m_Double = value; }
    template <class E>
    requires std::is_enum_v<E> FormatArg(E value)
    {
        if constexpr (NamedEnum<E>)
        {
            m_Kind = Kind::Text;
            m_Text = ToString(value);
        }
        else
        {
            m_Kind = Kind::Signed;
            m_Int = static_cast<int64_t>(value);
        }
    }

    FormatArg(const FormatArg& other) { *this = other; }
    FormatArg& operator=(const FormatArg& other)
    {
        m_Kind = other.m_Kind;
        m_Char = other.m_Char;
        m_Text = (other.m_Text.data() == &other.m_Char) ? std::string_view(&m_Char, 1) : other.m_Text;
        m_UInt = other.m_UInt;
        m_Double = other.m_Double;
        return *this;
    }

    void AppendTo(StringBuilder& sb) const;

private:
    Kind m_Kind = Kind::None;
    std::string_view m_Text;
    char m_Char = 0;
    union
    {
        int64_t m_Int;
        uint64_t m_UInt = 0;
        float m_Float;
    };
    double m_Double = 0;
};

// A format text that may be absent (a null C string), as callers can pass none.
class FormatText
{
public:
    FormatText(std::nullptr_t) {}
    FormatText(const char* text) : m_Null(text == nullptr), m_Text(text ? text : "") {}
    FormatText(std::string_view text) : m_Null(false), m_Text(text) {}
    FormatText(const std::string& text) : m_Null(false), m_Text(text) {}

    bool IsNull() const { return m_Null; }
    std::string_view View() const { return m_Text; }

private:
    bool m_Null = true;
    std::string_view m_Text;
};

namespace Utility
{

class Text
{
public:
    static std::string Format(FormatText format, const FormatArg& arg0);
    static std::string Format(FormatText format, const FormatArg& arg0, const FormatArg& arg1);
    static std::string Format(FormatText format, const FormatArg& arg0, const FormatArg& arg1,
                              const FormatArg& arg2);
    // The argument-array form; a null array fails for "args".
    static std::string Format(FormatText format, const std::vector<FormatArg>* args);

    // Appends the composite-formatted text to sb; fails with FormatException on a bad item.
    static void AppendFormat(StringBuilder& sb, std::string_view format, const FormatArg* args, size_t count);

    // Number of UTF-16 code units of a UTF-8 text (a 4-byte sequence counts 2; bad bytes count 1).
    static int64_t Utf16Length(std::string_view text);
    // Byte offset in text of UTF-16 unit index `units` (clamped to the text's end).
    static size_t Utf16ToByteOffset(std::string_view text, int64_t units);
    // Substring by UTF-16 units; a cut inside a surrogate pair keeps the whole character.
    static std::string Utf16Substring(std::string_view text, int64_t start, int64_t length);

    // Decodes the code point of the UTF-8 text at pos and moves pos past it; a malformed or cut
    // sequence gives U+FFFD for its first byte alone.
    static char32_t NextCodePoint(std::string_view text, size_t& pos);
    // Appends the UTF-8 bytes of cp; a surrogate or a value past U+10FFFF appends U+FFFD.
    static void AppendCodePoint(std::string& text, char32_t cp);
    // The text without the white space at both ends: the Unicode white-space characters (the
    // space separators such as U+00A0 and U+3000, U+2028, U+2029, the controls U+0009-U+000D and
    // U+0085).
    static std::string_view Trim(std::string_view text);
    // The parts of text between separators, the empty ones left out ("_a__b_" gives "a", "b").
    static std::vector<std::string> SplitDroppingEmpty(std::string_view text, char separator);
};

}  // namespace Utility

}  // namespace VEX::Kestrel::Core
