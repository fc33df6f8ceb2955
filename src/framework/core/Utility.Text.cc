// Composite formatting: only plain items "{n}" and the escapes "{{" and "}}"; anything else is a
// format error, and an item never reads past the given arguments.
#include "kestrel/framework/core/Utility.Text.h"

#include <charconv>
#include <cstdint>
#include <cstring>

#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/StringBuilderCache.h"

namespace VEX::Kestrel::Core
{

// Formats composite strings and measures, cuts, decodes, trims and splits UTF-8 text. The Format
// overloads line up their arguments as an array for FormatWith, which takes a cached builder and
// lets AppendFormat parse the text, calling AppendTo for each item. The Utf16 methods count in
// UTF-16 units over UTF-8 bytes and share one rule for malformed input. Trim instead relies on
// NextCodePoint, which also rejects overlong forms and surrogates.
void FormatArg::AppendTo(StringBuilder& sb) const
{
    char buf[64];
    std::to_chars_result r{};
    switch (m_Kind)
    {
        case Kind::None:
            // An item whose argument is None leaves nothing in the output.
            return;
        case Kind::Text:
            sb.Append(m_Text);
            return;
        case Kind::Bool:
            sb.Append(m_Int ? std::string_view("True") : std::string_view("False"));
            return;
        case Kind::Signed:
            r = std::to_chars(buf, buf + sizeof buf, m_Int);
            break;
        case Kind::Unsigned:
            r = std::to_chars(buf, buf + sizeof buf, m_UInt);
            break;
        case Kind::Float:
            // Formatting at float precision gives the shortest text that reads back as the same
            // float: 0.1f prints as 0.1, while widened to double it would print as
            // 0.10000000149011612.
            r = std::to_chars(buf, buf + sizeof buf, m_Float);
            break;
        case Kind::Double:
            r = std::to_chars(buf, buf + sizeof buf, m_Double);
            break;
    }
    // to_chars writes no terminating zero, so the length comes from the end pointer it returns.
    sb.Append(std::string_view(buf, static_cast<size_t>(r.ptr - buf)));
}

namespace Utility
{

namespace
{

// Whether any byte of word equals b.
constexpr bool HasByte(uint64_t word, uint8_t b)
{
    constexpr uint64_t low7 = 0x7F7F7F7F7F7F7F7Full;
    // The xor turns a matching byte into zero. Adding 0x7F to the low seven bits sets the top bit
    // unless they are all zero, and cannot carry into the next byte (0x7F + 0x7F = 0xFE). So after
    // the or, only a zero byte still has its top bit clear.
    uint64_t x = word ^ (0x0101010101010101ull * b);
    return (~(((x & low7) + low7) | x) & ~low7) != 0;
}

std::string FormatWith(FormatText format, const FormatArg* args, size_t count)
{
    if (format.IsNull())
    {
        throw ArgumentNullException("format");
    }
    std::string_view text = format.View();
    // An estimate: the format's own length plus 8 for each argument, so "{0}-{1}" with two
    // arguments asks for 7 + 16 = 23. It is capped below because the cache takes an int.
    int64_t capacity = Text::Utf16Length(text) + 8 * static_cast<int64_t>(count);
    auto sb = StringBuilderCache::Acquire(static_cast<int>(std::min<int64_t>(capacity, INT32_MAX)));
    // On a format error the builder is dropped, not returned to the cache.
    Text::AppendFormat(*sb, text, args, count);
    return StringBuilderCache::GetStringAndRelease(std::move(sb));
}

}  // namespace

std::string Text::Format(FormatText format, const FormatArg& arg0)
{
    return FormatWith(format, &arg0, 1);
}

std::string Text::Format(FormatText format, const FormatArg& arg0, const FormatArg& arg1)
{
    // Items are looked up by index, so the arguments must lie next to each other in memory.
    const FormatArg args[] = {arg0, arg1};
    return FormatWith(format, args, 2);
}

std::string Text::Format(FormatText format, const FormatArg& arg0, const FormatArg& arg1,
                         const FormatArg& arg2)
{
    const FormatArg args[] = {arg0, arg1, arg2};
    return FormatWith(format, args, 3);
}

std::string Text::Format(FormatText format, const std::vector<FormatArg>* args)
{
    if (args == nullptr)
    {
        // When both are missing, the format is the one named.
        throw ArgumentNullException(format.IsNull() ? "format" : "args");
    }
    return FormatWith(format, args->data(), args->size());
}

void Text::AppendFormat(StringBuilder& sb, std::string_view format, const FormatArg* args, size_t count)
{
    size_t i = 0;
    // Start of the literal text not yet appended; i runs ahead of it, and the run is copied only
    // when a brace or the end is reached.
    size_t literalStart = 0;
    const size_t n = format.size();
    while (i < n)
    {
        // Literal text is skipped eight bytes at a time up to the next brace.
        while (i + 8 <= n)
        {
            uint64_t word;
            // memcpy because the position need not be aligned for a 64-bit read.
            std::memcpy(&word, format.data() + i, 8);
            if (HasByte(word, '{') || HasByte(word, '}'))
            {
                break;
            }
            i += 8;
        }
        if (i >= n)
        {
            break;
        }
        // Looking at single bytes is enough in UTF-8, since every byte of a multi-byte character
        // is 0x80 or above and cannot be mistaken for a brace.
        char c = format[i];
        if (c != '{' && c != '}')
        {
            ++i;
            continue;
        }
        sb.Append(format.substr(literalStart, i - literalStart));
        // A doubled brace is tested before an item, so "{{0}}" comes out as the text "{0}" and
        // uses no argument.
        if (i + 1 < n && format[i + 1] == c)
        {
            sb.Append(c);
            i += 2;
            literalStart = i;
            continue;
        }
        if (c == '}')
        {
            // A single '}' outside an item. Text before it has already been appended, so sb keeps
            // partial output when this throws.
            throw FormatException();
        }
        // An item: '{' digits '}' (spaces after the number are tolerated, as the classic parser does).
        size_t j = i + 1;
        size_t index = 0;
        size_t digits = 0;
        while (j < n && format[j] >= '0' && format[j] <= '9')
        {
            index = index * 10 + static_cast<size_t>(format[j] - '0');
            // Checked after each digit, so the index stays far from overflowing however many
            // digits follow.
            if (index > 1000000)
            {
                throw FormatException();
            }
            ++j;
            ++digits;
        }
        while (j < n && format[j] == ' ')
        {
            ++j;
        }
        // Rejects "{}", "{ 0}", an unclosed "{0", and items with alignment or a format such as
        // "{0,5}" and "{0:X}".
        if (digits == 0 || j >= n || format[j] != '}')
        {
            throw FormatException();
        }
        if (index >= count)
        {
            throw FormatException(
                "Index (zero based) must be greater than or equal to zero and less than the size of the "
                "argument list.");
        }
        // The argument's text goes straight to the builder and is not scanned, so braces inside it
        // stay as they are.
        args[index].AppendTo(sb);
        i = j + 1;
        literalStart = i;
    }
    sb.Append(format.substr(literalStart));
}

namespace
{

// Length in bytes of the UTF-8 sequence starting with lead byte b, or 0 when b cannot start one.
size_t SequenceLength(unsigned char b)
{
    if (b < 0x80)
        return 1;
    if ((b & 0xE0) == 0xC0)
        return 2;
    if ((b & 0xF0) == 0xE0)
        return 3;
    if ((b & 0xF8) == 0xF0)
        return 4;
    // Continuation bytes (0x80 to 0xBF) and bytes from 0xF8 up.
    return 0;
}

// Bytes and UTF-16 units of the character at text[pos]; malformed bytes count as one unit each.
void NextChar(std::string_view text, size_t pos, size_t& bytes, int& units)
{
    size_t len = SequenceLength(static_cast<unsigned char>(text[pos]));
    if (len == 0 || pos + len > text.size())
    {
        bytes = 1;
        units = 1;
        return;
    }
    for (size_t k = 1; k < len; ++k)
    {
        if ((static_cast<unsigned char>(text[pos + k]) & 0xC0) != 0x80)
        {
            // Only the lead byte is consumed, so what follows is still counted by itself: E2 41 is
            // one unit for E2 and one for "A".
            bytes = 1;
            units = 1;
            return;
        }
    }
    bytes = len;
    // Four-byte sequences encode characters above U+FFFF, which UTF-16 writes as a surrogate pair.
    units = len == 4 ? 2 : 1;
}

}  // namespace

int64_t Text::Utf16Length(std::string_view text)
{
    int64_t units = 0;
    size_t pos = 0;
    while (pos < text.size())
    {
        // Eight ASCII bytes at a time: most texts are ASCII, one unit a byte.
        while (pos + 8 <= text.size())
        {
            uint64_t word;
            std::memcpy(&word, text.data() + pos, 8);
            // A set top bit means a byte that is not ASCII. The code below then takes one
            // character, and the outer loop comes back to try eight bytes again.
            if ((word & 0x8080808080808080ull) != 0)
            {
                break;
            }
            pos += 8;
            units += 8;
        }
        if (pos >= text.size())
        {
            break;
        }
        unsigned char b = static_cast<unsigned char>(text[pos]);
        if (b < 0x80)
        {
            ++pos;
            ++units;
            continue;
        }
        size_t bytes;
        int u;
        NextChar(text, pos, bytes, u);
        pos += bytes;
        units += u;
    }
    return units;
}

// Gives the text's size when units reaches past the end, and 0 when units is zero or negative. A
// position inside a surrogate pair moves past the whole character: 1 unit into a four-byte
// character gives offset 4.
size_t Text::Utf16ToByteOffset(std::string_view text, int64_t units)
{
    size_t pos = 0;
    int64_t seen = 0;
    while (pos < text.size() && seen < units)
    {
        size_t bytes;
        int u;
        NextChar(text, pos, bytes, u);
        pos += bytes;
        seen += u;
    }
    return pos;
}

std::string Text::Utf16Substring(std::string_view text, int64_t start, int64_t length)
{
    if (start < 0)
    {
        throw ArgumentOutOfRangeException("startIndex");
    }
    if (length < 0)
    {
        throw ArgumentOutOfRangeException("length");
    }
    size_t from = Utf16ToByteOffset(text, start);
    // The length is counted from the start found above, and a range past the end is cut short
    // rather than refused. For "aéb" with start 1 and length 1, from is 1 and to is 2 + 1 = 3,
    // giving "é".
    size_t to = Utf16ToByteOffset(text.substr(from), length) + from;
    return std::string(text.substr(from, to - from));
}

// Needs pos inside the text. It moves pos by at least one byte even on malformed input, which is
// what lets a caller's loop end.
char32_t Text::NextCodePoint(std::string_view text, size_t& pos)
{
    constexpr char32_t kReplacement = 0xFFFD;
    auto b0 = static_cast<uint8_t>(text[pos]);
    if (b0 < 0x80)
    {
        ++pos;
        return b0;
    }
    const size_t length = SequenceLength(b0);
    if (length == 0 || pos + length > text.size())
    {
        ++pos;
        return kReplacement;
    }
    // Strips the length marker from the lead byte: the mask is 0x1F, 0x0F or 0x07 for lengths 2, 3
    // and 4.
    char32_t cp = b0 & (0x7F >> length);
    for (size_t k = 1; k < length; ++k)
    {
        auto b = static_cast<uint8_t>(text[pos + k]);
        if ((b & 0xC0) != 0x80)
        {
            ++pos;
            return kReplacement;
        }
        // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        cp = (cp << 6) | (b & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are malformed too.
    const char32_t smallest = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    // C0 80, for example, decodes to 0, which is below 0x80 and so is refused.
    if (cp < smallest || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
    {
        ++pos;
        return kReplacement;
    }
    pos += length;
    return cp;
}

void Text::AppendCodePoint(std::string& text, char32_t cp)
{
    // A surrogate or a value out of range is replaced, so what gets appended is well-formed UTF-8.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
    {
        cp = 0xFFFD;
    }
    if (cp < 0x80)
    {
        text += static_cast<char>(cp);
    }
    else if (cp < 0x800)
    {
        // U+00E9 becomes C3 A9: the top bits 3 go into the lead byte and the low six bits 0x29
        // into the second.
        text += static_cast<char>(0xC0 | (cp >> 6));
        text += static_cast<char>(0x80 | (cp & 0x3F));
    }
    else if (cp < 0x10000)
    {
        text += static_cast<char>(0xE0 | (cp >> 12));
        text += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (cp & 0x3F));
    }
    else
    {
        text += static_cast<char>(0xF0 | (cp >> 18));
        text += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

namespace
{

// U+FFFD is not in the set, so a malformed byte stops trimming instead of being dropped.
bool IsWhiteSpace(char32_t cp)
{
    return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
           (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F ||
           cp == 0x3000;
}

}  // namespace

// Returns a view into the caller's text, valid only as long as that text is. Text that is all
// white space gives an empty view.
std::string_view Text::Trim(std::string_view text)
{
    size_t begin = 0;
    while (begin < text.size())
    {
        size_t next = begin;
        if (!IsWhiteSpace(NextCodePoint(text, next)))
        {
            break;
        }
        begin = next;
    }
    size_t end = text.size();
    while (end > begin)
    {
        // The last character starts at most three continuation bytes before the end.
        size_t start = end - 1;
        while (start > begin && end - start < 4 && (static_cast<uint8_t>(text[start]) & 0xC0) == 0x80)
        {
            --start;
        }
        size_t next = start;
        // The decoded character must also finish exactly at end; otherwise the tail is malformed
        // and is kept.
        if (!IsWhiteSpace(NextCodePoint(text, next)) || next != end)
        {
            break;
        }
        end = start;
    }
    return text.substr(begin, end - begin);
}

std::vector<std::string> Text::SplitDroppingEmpty(std::string_view text, char separator)
{
    std::vector<std::string> parts;
    size_t start = 0;
    // The condition allows start to equal the size, as after a trailing separator; that pass adds
    // nothing and moves start past the end. "a,,b" split at ',' gives "a" and "b".
    while (start <= text.size())
    {
        size_t end = text.find(separator, start);
        if (end == std::string_view::npos)
        {
            end = text.size();
        }
        if (end > start)
        {
            parts.emplace_back(text.substr(start, end - start));
        }
        start = end + 1;
    }
    return parts;
}

}  // namespace Utility

}  // namespace VEX::Kestrel::Core
