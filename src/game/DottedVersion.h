// DottedVersion: an app version of two to four dotted non-negative integers, compared from the left.
#pragma once

#include <array>
#include <compare>
#include <optional>
#include <string_view>

// "1.2", "1.2.0", "3.10.7.1". Components compare left to right; a missing component is lower than
// any present one, so 1.2 < 1.2.0 < 1.2.1.
class DottedVersion
{
public:
    // Nothing unless the text is 2 to 4 components of decimal digits (each fitting an int)
    // joined by single dots.
    static std::optional<DottedVersion> Parse(std::string_view text);

    int ComponentCount() const { return m_Count; }
    int Component(int index) const { return m_Parts[static_cast<size_t>(index)]; }

    std::strong_ordering operator<=>(const DottedVersion& other) const;
    bool operator==(const DottedVersion& other) const { return (*this <=> other) == 0; }

private:
    std::array<int, 4> m_Parts{};
    int m_Count = 0;
};
