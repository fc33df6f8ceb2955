// Capacity doubles when an append outgrows it, so a builder that once held a long text reports it.
#include "kestrel/framework/core/StringBuilder.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "kestrel/framework/core/Utility.Text.h"

namespace VEX::Kestrel::Core
{

StringBuilder::StringBuilder(int capacity) : m_Capacity(std::max(capacity, 0))
{
    m_Text.reserve(static_cast<size_t>(m_Capacity));
}

void StringBuilder::Clear()
{
    m_Text.clear();
    m_Length = 0;
}

void StringBuilder::Grow(int64_t needed)
{
    if (needed <= m_Capacity)
    {
        return;
    }
    int64_t doubled = static_cast<int64_t>(m_Capacity) * 2;
    m_Capacity = static_cast<int>(std::min<int64_t>(std::max(needed, doubled), INT32_MAX));
}

StringBuilder& StringBuilder::Append(std::string_view text)
{
    // Appended pieces are mostly short ASCII, one unit a byte: seen here eight bytes at a time.
    const char* p = text.data();
    const size_t n = text.size();
    uint64_t high = 0;
    size_t i = 0;
    for (; i + 8 <= n; i += 8)
    {
        uint64_t word;
        std::memcpy(&word, p + i, 8);
        high |= word;
    }
    for (; i < n; ++i)
    {
        high |= static_cast<unsigned char>(p[i]);
    }
    int64_t units =
        (high & 0x8080808080808080ull) == 0 ? static_cast<int64_t>(n) : Utility::Text::Utf16Length(text);
    Grow(m_Length + units);
    m_Text.append(text);
    m_Length = static_cast<int>(std::min<int64_t>(m_Length + units, INT32_MAX));
    return *this;
}

StringBuilder& StringBuilder::Append(char c)
{
    return Append(std::string_view(&c, 1));
}

StringBuilder& StringBuilder::Append(int64_t value)
{
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    return Append(std::string_view(buf, static_cast<size_t>(r.ptr - buf)));
}

}  // namespace VEX::Kestrel::Core
