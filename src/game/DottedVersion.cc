// DottedVersion: parsing and ordering of dotted app versions.
#include "kestrel/game/DottedVersion.h"

#include <charconv>

// Turns dotted text into an array of up to four ints plus a count, and orders two such values by
// walking both arrays together. Parse gives up at the first bad component, so a caller never gets
// a half-filled value. The count is what keeps 1.2 apart from 1.2.0, whose arrays hold the same
// numbers.
std::optional<DottedVersion> DottedVersion::Parse(std::string_view text)
{
    DottedVersion version;
    size_t start = 0;
    while (true)
    {
        const size_t dot = text.find('.', start);
        const std::string_view part =
            text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        if (part.empty() || version.m_Count == 4)
        {
            return std::nullopt;
        }
        for (char c : part)
        {
            // from_chars would take a leading minus, so "1.-2" has to be stopped here.
            if (c < '0' || c > '9')
            {
                return std::nullopt;
            }
        }
        int value = 0;
        const auto result = std::from_chars(part.data(), part.data() + part.size(), value);
        if (result.ec != std::errc() || result.ptr != part.data() + part.size())
        {
            return std::nullopt;
        }
        version.m_Parts[static_cast<size_t>(version.m_Count++)] = value;
        if (dot == std::string_view::npos)
        {
            break;
        }
        start = dot + 1;
    }
    if (version.m_Count < 2)
    {
        return std::nullopt;
    }
    return version;
}

std::strong_ordering DottedVersion::operator<=>(const DottedVersion& other) const
{
    for (int i = 0; i < 4; ++i)
    {
        const bool mine = i < m_Count;
        const bool theirs = i < other.m_Count;
        // When both run out together the two flags are equal, so 1.2 against 1.2 ends here at i =
        // 2 as equal.
        if (!mine || !theirs)
        {
            // The one that still has a component is the greater.
            return mine <=> theirs;
        }
        if (auto order = m_Parts[static_cast<size_t>(i)] <=> other.m_Parts[static_cast<size_t>(i)];
            order != 0)
        {
            return order;
        }
    }
    return std::strong_ordering::equal;
}
