// TextGenerator: code points counted per line from their UTF-8 lead bytes.
#include "kestrel/engine/ui/TextGenerator.h"

#include <algorithm>
#include <cstddef>

namespace Engine
{

float TextGenerator::GetPreferredWidth(std::string_view text, int fontSize, float scaleFactor)
{
    size_t widest = 0;
    size_t line = 0;
    for (const char c : text)
    {
        if (c == '\n')
        {
            widest = std::max(widest, line);
            line = 0;
        }
        else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
        {
            ++line;
        }
    }
    widest = std::max(widest, line);
    return static_cast<float>(widest) * static_cast<float>(fontSize) * 0.5f * scaleFactor;
}

}  // namespace Engine
