// SafePath: one pass over the path, eight bytes at a time, for forbidden bytes and bad segments.
#include "kestrel/framework/core/SafePath.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace VEX::Kestrel::Core
{

namespace
{

constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
constexpr uint64_t kHigh = 0x8080808080808080ull;

// The high bit of every byte of word that equals b, and no other bit.
constexpr uint64_t BytesEqual(uint64_t word, uint8_t b)
{
    uint64_t x = word ^ (0x0101010101010101ull * b);
    return ~(((x & kLow7) + kLow7) | x) & kHigh;
}

// Up to eight bytes of s as a little-endian word; missing bytes are 'a', which no test looks for.
uint64_t LoadWord(const char* s, size_t n)
{
    uint64_t word = 0x6161616161616161ull;
    if constexpr (std::endian::native == std::endian::little)
    {
        if (n >= 8)
        {
            std::memcpy(&word, s, 8);
        }
        else
        {
            std::memcpy(&word, s, n);
        }
    }
    else
    {
        for (size_t i = 0; i < n && i < 8; ++i)
        {
            word &= ~(0xFFull << (8 * i));
            word |= static_cast<uint64_t>(static_cast<uint8_t>(s[i])) << (8 * i);
        }
    }
    return word;
}

bool IsBadSegment(const char* s, size_t length)
{
    return length == 0 || (length == 1 && s[0] == '.') || (length == 2 && s[0] == '.' && s[1] == '.');
}

}  // namespace

bool SafePath::IsRelative(std::string_view path)
{
    if (path.empty() || path.front() == '/')
    {
        return false;
    }
    // Eight bytes at a time: any NUL or backslash fails; each separator ends a segment, which must
    // be neither empty, "." nor "..".
    const char* s = path.data();
    size_t n = path.size();
    size_t segmentStart = 0;
    for (size_t base = 0; base < n; base += 8)
    {
        uint64_t word = LoadWord(s + base, n - base);
        if ((BytesEqual(word, 0) | BytesEqual(word, '\\')) != 0)
        {
            return false;
        }
        for (uint64_t slashes = BytesEqual(word, '/'); slashes != 0; slashes &= slashes - 1)
        {
            size_t at = base + static_cast<size_t>(std::countr_zero(slashes)) / 8;
            if (IsBadSegment(s + segmentStart, at - segmentStart))
            {
                return false;
            }
            segmentStart = at + 1;
        }
    }
    return !IsBadSegment(s + segmentStart, n - segmentStart);
}

bool SafePath::IsAtOrBelow(const std::filesystem::path& path, const std::filesystem::path& folder)
{
    auto p = path.begin();
    for (auto f = folder.begin(); f != folder.end(); ++f, ++p)
    {
        // A trailing separator shows as an empty last element.
        if (f->empty() && std::next(f) == folder.end())
        {
            break;
        }
        if (p == path.end() || *p != *f)
        {
            return false;
        }
    }
    return true;
}

}  // namespace VEX::Kestrel::Core
