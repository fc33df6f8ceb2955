// ColorUtility: hex forms and the colour names.
#include "kestrel/engine/math/ColorUtility.h"

#include <array>
#include <cstdint>
#include <utility>

namespace Engine
{

namespace
{

// Turns a colour name or a hex form into a packed 32-bit value, red in the top byte and alpha in
// the lowest, which FromRgba then spreads into floats. TryParseHtmlString picks the path by a
// leading '#' and writes the result only after the whole text has been accepted.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
    {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f')
    {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F')
    {
        return c - 'A' + 10;
    }
    return -1;
}

// Names must be lower case, since only the input is folded before comparing. The array size has to
// grow with the list.
constexpr std::array<std::pair<std::string_view, uint32_t>, 23> kNames = {{
    {"red", 0xff0000ff},       {"cyan", 0x00ffffff},   {"blue", 0x0000ffff},    {"darkblue", 0x0000a0ff},
    {"lightblue", 0xadd8e6ff}, {"purple", 0x800080ff}, {"yellow", 0xffff00ff},  {"lime", 0x00ff00ff},
    {"fuchsia", 0xff00ffff},   {"white", 0xffffffff},  {"silver", 0xc0c0c0ff},  {"grey", 0x808080ff},
    {"gray", 0x808080ff},      {"black", 0x000000ff},  {"orange", 0xffa500ff},  {"brown", 0xa52a2aff},
    {"maroon", 0x800000ff},    {"green", 0x008000ff},  {"olive", 0x808000ff},   {"navy", 0x000080ff},
    {"teal", 0x008080ff},      {"aqua", 0x00ffffff},   {"magenta", 0xff00ffff},
}};

// Dividing by 255 maps a full byte to exactly 1; 0xffa500ff gives about (1, 0.647, 0, 1).
Color FromRgba(uint32_t v)
{
    return Color{static_cast<float>((v >> 24) & 0xff) / 255.0f, static_cast<float>((v >> 16) & 0xff) / 255.0f,
                 static_cast<float>((v >> 8) & 0xff) / 255.0f, static_cast<float>(v & 0xff) / 255.0f};
}

}  // namespace

bool ColorUtility::TryParseHtmlString(std::string_view text, Color& color)
{
    if (text.empty())
    {
        return false;
    }
    if (text.front() != '#')
    {
        for (const auto& [name, value] : kNames)
        {
            if (name.size() == text.size())
            {
                bool same = true;
                for (size_t i = 0; i < name.size() && same; ++i)
                {
                    // Folds ASCII letters only, independent of the locale.
                    const char c =
                        text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
                    same = c == name[i];
                }
                if (same)
                {
                    color = FromRgba(value);
                    return true;
                }
            }
        }
        return false;
    }
    text.remove_prefix(1);
    const size_t n = text.size();
    if (n != 3 && n != 4 && n != 6 && n != 8)
    {
        return false;
    }
    // Digits are checked and collected first, so a bad one returns before color is touched.
    uint32_t digits[8] = {};
    for (size_t i = 0; i < n; ++i)
    {
        const int d = HexDigit(text[i]);
        if (d < 0)
        {
            return false;
        }
        digits[i] = static_cast<uint32_t>(d);
    }
    uint32_t rgba = 0;
    if (n <= 4)
    {
        for (size_t i = 0; i < 4; ++i)
        {
            // Short forms double each digit, and a missing alpha counts as f: "#f80" becomes
            // 0xff8800ff.
            const uint32_t d = i < n ? digits[i] : 0xf;
            rgba = (rgba << 8) | (d << 4) | d;
        }
    }
    else
    {
        for (size_t i = 0; i < 8; ++i)
        {
            // Two missing alpha digits are filled with f, making the colour opaque: "#102030"
            // becomes 0x102030ff.
            rgba = (rgba << 4) | (i < n ? digits[i] : 0xf);
        }
    }
    color = FromRgba(rgba);
    return true;
}

}  // namespace Engine
