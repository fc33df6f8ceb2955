// NumberUtils: grouping works on decimal text, so 64-bit, floating and big values share it, and
// the coin tiers truncate in floating point so no value is ever forced into a 64-bit integer.
#include "kestrel/shell/NumberUtils.h"

#include <charconv>
#include <cmath>

#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/Utility.Text.h"

namespace KTOV_Lumen::Slot
{

namespace
{

using VEX::Kestrel::Core::NullReferenceException;
using VEX::Kestrel::Core::OverflowException;

// "-1234567" as "-1,234,567".
std::string Grouped(std::string_view digits)
{
    // Turns numbers into display text in two styles, comma-grouped digits and short amounts with a
    // tier letter. The GetFormattedInteger overloads reduce their input to decimal digits for
    // Grouped, floating values going through RoundToInt64 first; the overload with a format skips
    // the grouping. GetKMBCoins chooses between grouping and the kTiers table by its limit, and
    // the setters write the same texts to a label that Need has checked.
    std::string out;
    if (!digits.empty() && digits.front() == '-')
    {
        out += '-';
        digits.remove_prefix(1);
    }
    out.reserve(out.size() + digits.size() + digits.size() / 3);
    for (size_t i = 0; i < digits.size(); ++i)
    {
        // A comma goes in when the digits still to come, this one included, are a multiple of
        // three: "1234567" gets one at i = 1 and i = 4. Without i > 0, "123456" would start with a
        // comma.
        if (i > 0 && (digits.size() - i) % 3 == 0)
        {
            out += ',';
        }
        out += digits[i];
    }
    return out;
}

[[noreturn]] void ThrowInt64Overflow()
{
    throw OverflowException("Value was either too large or too small for an Int64.");
}

// The nearest 64-bit integer, halves to even (the default rounding mode).
int64_t RoundToInt64(double value)
{
    const double rounded = std::nearbyint(value);
    // 2^63 is exact as a double; every double below it converts without overflow.
    if (!(rounded >= -9223372036854775808.0 && rounded < 9223372036854775808.0))
    {
        // NaN ends here too: both comparisons are false for it, and the negation makes the test
        // true.
        ThrowInt64Overflow();
    }
    return static_cast<int64_t>(rounded);
}

// The exact decimal digits of a whole double (any size).
std::string WholeDigits(double whole)
{
    // The largest double has 309 digits before the point, so the buffer fits any finite value with
    // its sign.
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf, whole, std::chars_format::fixed, 0);
    return std::string(buf, r.ptr);
}

Engine::Text& Need(Engine::Text* label)
{
    if (label == nullptr)
    {
        throw NullReferenceException();
    }
    return *label;
}

struct Tier
{
    double floor;
    const char* suffix;
};

// Highest floor first, because the search stops at the first one reached; in rising order a
// million would come out as "1000K".
constexpr Tier kTiers[] = {{1e15, "Q"}, {1e12, "T"}, {1e9, "B"}, {1e6, "M"}, {1e3, "K"}};

}  // namespace

std::string NumberUtils::GetFormattedInteger(int64_t value)
{
    // The longest 64-bit value takes 20 characters, sign included.
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    return Grouped(std::string_view(buf, static_cast<size_t>(r.ptr - buf)));
}

std::string NumberUtils::GetFormattedInteger(int32_t value)
{
    return GetFormattedInteger(static_cast<int64_t>(value));
}

std::string NumberUtils::GetFormattedInteger(float value)
{
    return GetFormattedInteger(static_cast<double>(value));
}

std::string NumberUtils::GetFormattedInteger(double value)
{
    return GetFormattedInteger(RoundToInt64(value));
}

std::string NumberUtils::GetFormattedInteger(const BigInteger& value)
{
    return Grouped(value.ToString());
}

std::string NumberUtils::GetFormattedInteger(const BigInteger& value, const std::string& m_FormatString)
{
    return VEX::Kestrel::Core::Utility::Text::Format(m_FormatString, value.ToString());
}

void NumberUtils::SetFormattedInteger(Engine::Text* label, int64_t value)
{
    Need(label).SetText(GetFormattedInteger(value));
}

void NumberUtils::SetFormattedInteger(Engine::Text* label, int32_t value)
{
    Need(label).SetText(GetFormattedInteger(value));
}

void NumberUtils::SetFormattedInteger(Engine::Text* label, float value)
{
    Need(label).SetText(GetFormattedInteger(value));
}

void NumberUtils::SetFormattedInteger(Engine::Text* label, double value)
{
    Need(label).SetText(GetFormattedInteger(value));
}

void NumberUtils::SetFormattedBigInteger(Engine::Text* label, const BigInteger& value)
{
    Need(label).SetText(GetFormattedInteger(value));
}

std::optional<std::string> NumberUtils::GetKMBCoins(double coins, double limit, const std::string& prefix)
{
    std::optional<std::string> text;
    // NaN fails this comparison and goes on to the tiers. Negative infinity passes it under any
    // finite limit and then throws in RoundToInt64.
    if (coins < limit)
    {
        text = GetFormattedInteger(coins);
    }
    else if (std::isinf(coins))
    {
        ThrowInt64Overflow();
    }
    else
    {
        for (const Tier& tier : kTiers)
        {
            // Written as a negation so that NaN is skipped. With limit 500, an amount of 700
            // reaches no floor either and text stays empty.
            if (!(coins >= tier.floor))
            {
                continue;
            }
            const double c = coins / tier.floor;
            // Cutting instead of rounding never shows more than is there: 1999 gives c = 1.999,
            // tenths = 19 and "1.9K", while 5000 gives 50 and plain "5K".
            const double tenths = std::trunc(c * 10);
            if (c < 10)
            {
                // 10 <= tenths < 100: one digit, then a decimal unless it is 0.
                const int a = static_cast<int>(tenths);
                text = std::to_string(a / 10);
                if (a % 10 != 0)
                {
                    text->append(".").append(std::to_string(a % 10));
                }
            }
            else
            {
                // The top tier has no upper bound, so c may exceed any integer type: 2.5e30 leaves
                // 2.5e15 in front of the "Q".
                text = WholeDigits(std::trunc(c));
            }
            text->append(tier.suffix);
            break;
        }
    }
    // With a prefix the result holds a value even when no tier matched.
    if (!prefix.empty())
    {
        return prefix + text.value_or("");
    }
    return text;
}

void NumberUtils::SetKMBCoins(Engine::Text* label, double coins, double limit, const std::string& prefix)
{
    // Checked first, so a missing label throws before the amount is formatted.
    Engine::Text& shown = Need(label);
    shown.SetText(GetKMBCoins(coins, limit, prefix).value_or(""));
}

}  // namespace KTOV_Lumen::Slot
