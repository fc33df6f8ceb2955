// The template compiler: literal text becomes quoted Lua strings, tags become Lua in place.
#include "kestrel/ui/LuaTextTemplate.h"

#include <cstdio>

#include "kestrel/framework/core/Exceptions.h"

namespace KTOV_Lumen::Slot
{

namespace
{

// Kept on one line, so template line 1 is Lua line 1.
constexpr std::string_view kPrologue =
    "local __kt_tostring, __kt_concat = tostring, table.concat; return function(_ENV) "
    "local __kt_out, __kt_n = {}, 0; local function __kt_put(s) __kt_n = __kt_n + 1; __kt_out[__kt_n] = s "
    "end ";
// Lua allows return only at the end of a block, so this comes after all the output code and closes
// the function opened by the prologue.
constexpr std::string_view kEpilogue = " return __kt_concat(__kt_out, '') end";

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// A Lua string literal; a newline is written as a backslash and a real newline, which keeps the
// line count of the text.
void PutLiteral(std::string& lua, std::string_view text)
{
    if (text.empty())
    {
        return;
    }
    lua += "__kt_put(\"";
    for (char c : text)
    {
        // As a signed char, a UTF-8 byte above 0x7f would be negative and be taken for a control
        // character below; unsigned, it is copied as it is.
        const auto u = static_cast<unsigned char>(c);
        switch (c)
        {
            case '\\':
                lua += "\\\\";
                break;
            case '"':
                lua += "\\\"";
                break;
            case '\n':
                lua += "\\\n";
                break;
            // A raw carriage return would break off the Lua string literal, so it is escaped.
            case '\r':
                lua += "\\r";
                break;
            default:
                if (u < 0x20 || u == 0x7f)
                {
                    // Lua reads up to three decimal digits after the backslash, so all three are
                    // written: byte 1 before the character '2' gives \0012, where \12 would be
                    // read as byte 12.
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\%03u", static_cast<unsigned>(u));
                    lua += escaped;
                }
                else
                {
                    lua += c;
                }
        }
    }
    lua += "\") ";
}

// Lines count from 1: the result is one more than the newlines before pos.
int LineAt(std::string_view text, size_t pos)
{
    int line = 1;
    for (size_t i = 0; i < pos && i < text.size(); ++i)
    {
        line += text[i] == '\n' ? 1 : 0;
    }
    return line;
}

}  // namespace

// Scans for tags from left to right. Literal text gathers in pending and is written just before
// the next tag's Lua, so pieces are put in template order.
std::string LuaTextTemplate::Compile(std::string_view text, const std::string& name)
{
    std::string lua(kPrologue);
    std::string pending;  // literal text not yet written
    size_t pos = 0;
    while (pos < text.size())
    {
        const size_t open = text.find('{', pos);
        // A brace that is the last character cannot open a tag, so the rest is literal.
        if (open == std::string_view::npos || open + 1 >= text.size())
        {
            pending.append(text.substr(pos));
            break;
        }
        const char kind = text[open + 1];
        if (kind != '{' && kind != '%')
        {
            // A lone brace is text. Only it and what precedes it are taken, so in "{a{{x}}" the
            // scan goes on at "a" and still finds the tag.
            pending.append(text.substr(pos, open + 1 - pos));
            pos = open + 1;
            continue;
        }
        const std::string_view closing = kind == '{' ? "}}" : "%}";
        const size_t close = text.find(closing, open + 2);
        if (close == std::string_view::npos)
        {
            throw VEX::Kestrel::Core::FormatException("Template '" + name + "': '" + std::string(1, '{') +
                                                      kind + "' opened on line " +
                                                      std::to_string(LineAt(text, open)) + " is not closed.");
        }
        pending.append(text.substr(pos, open - pos));
        const std::string_view body = text.substr(open + 2, close - open - 2);
        pos = close + 2;
        if (kind == '{')
        {
            PutLiteral(lua, pending);
            pending.clear();
            // Uses the tostring captured outside the function, because inside it _ENV is the
            // caller's table, which need not hold one.
            lua += "__kt_put(__kt_tostring(";
            lua += body;
            lua += ")) ";
            continue;
        }
        // A code tag alone on its line takes the line with it.
        size_t left = open;
        while (left > 0 && IsBlank(text[left - 1]))
        {
            --left;
        }
        size_t right = pos;
        while (right < text.size() && IsBlank(text[right]))
        {
            ++right;
        }
        const bool aloneLeft = left == 0 || text[left - 1] == '\n';
        const bool atEnd = right == text.size();
        const bool newline = right < text.size() && text[right] == '\n';
        const bool crlf = right + 1 < text.size() && text[right] == '\r' && text[right + 1] == '\n';
        const bool alone = aloneLeft && (atEnd || newline || crlf);
        if (alone)
        {
            // Drops the tag's indentation. The blanks follow a newline or the start of the text,
            // so they are still the tail of pending: for "  {% end %}" open is 2, left is 0 and
            // two characters go.
            pending.resize(pending.size() - (open - left));
        }
        PutLiteral(lua, pending);
        pending.clear();
        lua += body;
        lua += ' ';
        if (alone)
        {
            // Skips the line break too, two characters for "\r\n" and one for "\n", so it never
            // reaches the output.
            pos = atEnd ? right : right + (crlf ? 2 : 1);
            if (!atEnd)
            {
                // The skipped break is written into the Lua code instead of a literal, which keeps
                // later line numbers in step.
                lua += '\n';
            }
        }
    }
    PutLiteral(lua, pending);
    lua += kEpilogue;
    return lua;
}

}  // namespace KTOV_Lumen::Slot
