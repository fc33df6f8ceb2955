// DecimalField: a whole decimal number read from a field of server data or scene text.
#pragma once

#include <charconv>
#include <optional>
#include <string_view>

// A whole decimal field (tabs and line breaks around it allowed, no "+"); nothing for anything
// else.
template <class T>
inline std::optional<T> ParseDecimalField(std::string_view field)
{
    while (!field.empty() && (field.front() == '\t' || field.front() == '\r' || field.front() == '\n'))
    {
        field.remove_prefix(1);
    }
    while (!field.empty() && (field.back() == '\t' || field.back() == '\r' || field.back() == '\n'))
    {
        field.remove_suffix(1);
    }
    T value{};
    const char* begin = field.data();
    const char* end = begin + field.size();
    if (begin != end && *begin == '+')
    {
        return std::nullopt;
    }
    const auto result = std::from_chars(begin, end, value);
    if (field.empty() || result.ec != std::errc() || result.ptr != end)
    {
        return std::nullopt;
    }
    return value;
}
