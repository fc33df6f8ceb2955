// Line: the engine's HTML colour parser reads the digits once they are known to be hex.
#include "kestrel/ui/Line.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "kestrel/engine/math/ColorUtility.h"
#include "kestrel/engine/object/Debug.h"

namespace KTOV_Lumen::Slot
{

// Stores the five rows and turns the colour text into a colour once, at construction. The other
// five entries of Slots stay zero.
Line::Line(int s0, int s1, int s2, int s3, int s4, std::string_view strColor)
    : Slots{s0, s1, s2, s3, s4}, color(HexToColor(strColor))
{
}

::Engine::Color Line::HexToColor(std::string_view hex)
{
    ::Engine::Color color{1, 1, 1, 1};
    // The length test comes first because begin() + 6 must lie within the text. The cast is needed
    // since isxdigit is undefined for negative char values.
    const bool sixDigits =
        hex.size() >= 6 && std::all_of(hex.begin(), hex.begin() + 6,
                                       [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
    if (!sixDigits || !::Engine::ColorUtility::TryParseHtmlString("#" + std::string(hex.substr(0, 6)), color))
    {
        ::Engine::Debug::LogWarning("[Line HexToColor] not a hex colour: " + std::string(hex));
        // A fresh white, so nothing a failed parse may have left in color gets out.
        return {1, 1, 1, 1};
    }
    return color;
}

}  // namespace KTOV_Lumen::Slot
