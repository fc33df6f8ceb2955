// NumberUtils: the coin tiers and their truncation, half-even rounding with the overflow error,
// grouping at the 64-bit limits and of big integers, the composite-format form and the labels.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/ui/Text.h"
#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/shell/BigInteger.h"
#include "kestrel/shell/NumberUtils.h"
#include "support/EngineTest.h"
#include "support/ErrorOf.h"

namespace
{

using KTOV_Lumen::Slot::NumberUtils;
using VEX::Kestrel::Core::FormatException;
using VEX::Kestrel::Core::NullReferenceException;
using VEX::Kestrel::Core::OverflowException;

// Tests compare the whole message, so a change to its wording fails them.
constexpr const char* kInt64Overflow = "Value was either too large or too small for an Int64.";

TEST(NumberUtilsTest, KmbCoinsPickTheTierAndTruncateToOneDecimal)
{
    struct Case
    {
        double coins;
        // Amounts below the limit are shown as a grouped integer, and the limit itself already
        // takes a suffix: 1000 with limit 1000 gives 1K.
        double limit;
        const char* prefix;
        const char* expected;
    };
    // Below ten units one decimal is kept by truncation, and a zero decimal is dropped: 1050 is
    // 1.05K and shows as 1K, 9999 shows as 9.9K. From ten units on only whole units remain, so
    // 999999 stays 999K and never becomes 1M. Q is the last tier, hence 1500Q. The prefix goes in
    // front of the minus sign, as in "+-4".
    const Case cases[] = {
        {999, 1000, "", "999"},
        {1000, 1000, "", "1K"},
        {1050, 0, "", "1K"},
        {1999, 1000, "", "1.9K"},
        {1234, 1000, "", "1.2K"},
        {9999, 1000, "", "9.9K"},
        {12345, 1000, "", "12K"},
        {123456, 1000, "", "123K"},
        {999999, 1000, "", "999K"},
        {2.5e6, 1000, "$", "$2.5M"},
        {1e9, 1000, "", "1B"},
        {45.67e9, 1000, "", "45B"},
        {3.21e12, 1000, "", "3.2T"},
        {999.9e12, 1000, "", "999T"},
        {1e15, 1000, "", "1Q"},
        {1.5e18, 1000, "", "1500Q"},
        // Below the limit: the grouped integer, rounded half to even.
        {1234567.5, 1e7, "", "1,234,568"},
        {2.5, 1000, "", "2"},
        {-3.5, 1000, "+", "+-4"},
    };
    for (const Case& c : cases)
    {
        // The result is an optional because "no text" differs from an empty string. The limit is
        // printed too, since a row is defined by both numbers.
        EXPECT_EQ(NumberUtils::GetKMBCoins(c.coins, c.limit, c.prefix),
                  std::optional<std::string>(c.expected))
            << c.coins << " limit " << c.limit;
    }
}

TEST(NumberUtilsTest, HugeCoinsFormatEveryDigitWithoutIntegerOverflow)
{
    // 1e300 / 1e15 is far past the 64-bit range; its whole digits come out exactly.
    const std::optional<std::string> text = NumberUtils::GetKMBCoins(1e300, 1000, "");
    // The checks below dereference the optional, so the test has to stop here if it is empty.
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(text->back(), 'Q');
    EXPECT_EQ(text->size(), 287u);  // 286 digits and the suffix
    EXPECT_EQ(text->substr(0, 4), "1000");
    // The largest double is about 1.797e308; divided by 1e15 that is about 1.797e293, which has
    // 294 digits, plus the suffix.
    EXPECT_EQ(NumberUtils::GetKMBCoins(std::numeric_limits<double>::max(), 1000, "").value().size(), 295u);
}

TEST(NumberUtilsTest, KmbCoinsWithoutATierOrOfNaNGiveNoText)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(NumberUtils::GetKMBCoins(nan, 1000, ""), std::nullopt);
    // With a prefix the result is the bare prefix, not an empty optional, so a caller cannot
    // detect NaN by testing for a missing value.
    EXPECT_EQ(NumberUtils::GetKMBCoins(nan, 1000, "$"), std::optional<std::string>("$"));
    // Limit below 1 000 and limit <= coins < 1 000: no tier.
    EXPECT_EQ(NumberUtils::GetKMBCoins(500, 100, ""), std::nullopt);
    EXPECT_EQ(NumberUtils::GetKMBCoins(500, 100, "x"), std::optional<std::string>("x"));
    // An infinity has no integer; below the limit it goes through the rounding's overflow.
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(KestrelTest::ErrorOf<OverflowException>([&] { NumberUtils::GetKMBCoins(inf, 1000, ""); }),
              kInt64Overflow);
    EXPECT_EQ(KestrelTest::ErrorOf<OverflowException>([&] { NumberUtils::GetKMBCoins(-inf, 1000, ""); }),
              kInt64Overflow);
    // -1e19 is finite but lies below the Int64 minimum of about -9.22e18, so it fails in the same
    // way as the infinity.
    EXPECT_EQ(KestrelTest::ErrorOf<OverflowException>([&] { NumberUtils::GetKMBCoins(-1e19, 1000, ""); }),
              kInt64Overflow);
}

TEST(NumberUtilsTest, FloatingValuesRoundHalfToEvenAndOverflowPastTheInt64Range)
{
    struct Case
    {
        double value;
        const char* expected;
    };
    // Ties go to the even neighbour: 2.5 gives 2, 3.5 gives 4, -1234.5 gives -1,234 and 999999.5
    // gives 1,000,000. A negative value that rounds to zero loses its sign, so -0.5 shows as 0 and
    // not -0.
    const Case cases[] = {
        {2.5, "2"},
        {3.5, "4"},
        {0.5, "0"},
        {-0.5, "0"},
        {-2.5, "-2"},
        {1.4999, "1"},
        {-1234.5, "-1,234"},
        {999999.5, "1,000,000"},
        // The largest double below 2^63, and -2^63 itself.
        {9223372036854774784.0, "9,223,372,036,854,774,784"},
        {-9223372036854775808.0, "-9,223,372,036,854,775,808"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(NumberUtils::GetFormattedInteger(c.value), c.expected) << c.value;
    }
    // The float overload follows the same tie rule; both inputs are exact in binary, so they are
    // true ties.
    EXPECT_EQ(NumberUtils::GetFormattedInteger(2.5f), "2");
    EXPECT_EQ(NumberUtils::GetFormattedInteger(-7.5f), "-8");

    // The range is lopsided: -2^63 fits, but 2^63 is one past the maximum. The second value is the
    // next double below -2^63, where neighbours are 2048 apart. NaN is reported as an overflow
    // too.
    const double overflowing[] = {9223372036854775808.0, -9223372036854777856.0, 1e30,
                                  std::numeric_limits<double>::infinity(),
                                  std::numeric_limits<double>::quiet_NaN()};
    for (double v : overflowing)
    {
        EXPECT_EQ(KestrelTest::ErrorOf<OverflowException>([&] { NumberUtils::GetFormattedInteger(v); }),
                  kInt64Overflow)
            << v;
    }
    EXPECT_EQ(KestrelTest::ErrorOf<OverflowException>([] { NumberUtils::GetFormattedInteger(3e19f); }),
              kInt64Overflow);
}

TEST(NumberUtilsTest, IntegersGroupByThousandsUpToTheLimits)
{
    EXPECT_EQ(NumberUtils::GetFormattedInteger(std::numeric_limits<int64_t>::max()),
              "9,223,372,036,854,775,807");
    // The magnitude of the minimum is one more than the Int64 maximum, so formatting cannot simply
    // negate the value and group the result.
    EXPECT_EQ(NumberUtils::GetFormattedInteger(std::numeric_limits<int64_t>::min()),
              "-9,223,372,036,854,775,808");
    EXPECT_EQ(NumberUtils::GetFormattedInteger(std::numeric_limits<int32_t>::min()), "-2,147,483,648");
    EXPECT_EQ(NumberUtils::GetFormattedInteger(int32_t{0}), "0");
    // These are the grouping edges: three digits take no separator, the sign does not count as a
    // digit, and a full leading group gets no comma in front.
    EXPECT_EQ(NumberUtils::GetFormattedInteger(int64_t{999}), "999");
    EXPECT_EQ(NumberUtils::GetFormattedInteger(int64_t{-1000}), "-1,000");
    EXPECT_EQ(NumberUtils::GetFormattedInteger(int64_t{100000}), "100,000");
}

TEST(NumberUtilsTest, BigIntegersGroupAndFillACompositeFormatWithTheirPlainDigits)
{
    const BigInteger big = BigInteger::Parse("123456789012345678901234567890");
    EXPECT_EQ(NumberUtils::GetFormattedInteger(big), "123,456,789,012,345,678,901,234,567,890");
    // Blanks around the number are accepted, while a blank between digits, as in "1 2" below, is
    // an error.
    EXPECT_EQ(NumberUtils::GetFormattedInteger(BigInteger::Parse(" -1000000 ")), "-1,000,000");
    EXPECT_EQ(NumberUtils::GetFormattedInteger(BigInteger()), "0");
    // The form with a format inserts plain digits without commas, unlike the call without one
    // above.
    EXPECT_EQ(NumberUtils::GetFormattedInteger(big, "Coins: {0}!"), "Coins: 123456789012345678901234567890!");
    // Doubled braces stand for literal ones: "{{" gives "{", then {0} gives -42, then "}}" gives
    // "}". The placeholder may appear more than once.
    EXPECT_EQ(NumberUtils::GetFormattedInteger(BigInteger(-42), "{{{0}}} {0}"), "{-42} -42");
    // printf directives are plain text to our formatter.
    EXPECT_EQ(NumberUtils::GetFormattedInteger(BigInteger(7), "%s%n%d {0}"), "%s%n%d 7");
    // There is a single argument, so index 1 is out of range. A format specifier such as N0, an
    // unclosed placeholder and a lone closing brace are refused as well.
    for (const char* bad : {"{1}", "{0:N0}", "{0", "}"})
    {
        EXPECT_NE(KestrelTest::ErrorOf<FormatException>([&] { NumberUtils::GetFormattedInteger(big, bad); }),
                  KestrelTest::kNoError)
            << bad;
    }
    // Parsing needs at least one digit after an optional sign and takes decimal digits only, so
    // hexadecimal and exponent notation fail.
    for (const char* bad : {"", "-", "12a", "0x10", "1e5", "1 2"})
    {
        EXPECT_NE(KestrelTest::ErrorOf<FormatException>([&] { BigInteger::Parse(bad); }),
                  KestrelTest::kNoError)
            << bad;
    }
}

TEST(NumberUtilsTest, BigIntegerCopiesAndMovesAreIndependent)
{
    BigInteger a = BigInteger::Parse("99999999999999999999");
    BigInteger b = a;
    // A moved-from BigInteger reads as 0, and it can be assigned again, as happens further down.
    BigInteger c = std::move(a);
    EXPECT_EQ(b, c);
    EXPECT_EQ(a.ToString(), "0");
    // b and c held equal values, so changing b would show in c if the two shared their digits.
    b = BigInteger(5);
    EXPECT_EQ(c.ToString(), "99999999999999999999");
    a = c;
    // Overwriting c by move must not reach a, which was copied from c just before.
    c = std::move(b);
    EXPECT_EQ(a.ToString(), "99999999999999999999");
    EXPECT_EQ(c.ToString(), "5");
}

TEST(NumberUtilsTest, BigIntegerArithmeticTruncatesTowardZeroAndClampsItsConversions)
{
    const BigInteger big = BigInteger::Parse("123456789012345678901234567890");
    // Ten times the value minus the value is nine times it, which exercises multiplication and
    // subtraction with carries well past 64 bits.
    EXPECT_EQ((big * BigInteger(10) - big).ToString(), "1111111101111111110111111111010");
    EXPECT_EQ((big + -big).ToString(), "0");
    // -7 / 2 is -3.5 and gives -3, where rounding down would give -4. The next line puts the sign
    // on the divisor and expects the same.
    EXPECT_EQ((BigInteger(-7) / BigInteger(2)).ToString(), "-3");
    EXPECT_EQ((BigInteger(7) / BigInteger(-2)).ToString(), "-3");
    EXPECT_EQ(BigInteger(-7).Abs().ToString(), "7");
    EXPECT_EQ(BigInteger(-7).Sign(), -1);
    EXPECT_EQ(BigInteger(0).Sign(), 0);
    EXPECT_LT(BigInteger(-1), BigInteger(0));
    EXPECT_GT(big, BigInteger(std::numeric_limits<int64_t>::max()));
    EXPECT_THROW(big / BigInteger(0), VEX::Kestrel::Core::DivideByZeroException);

    // Out-of-range values stop at the nearest Int64 limit without an exception, whereas formatting
    // a double that large throws OverflowException.
    EXPECT_EQ(big.ToInt64Clamped(), std::numeric_limits<int64_t>::max());
    EXPECT_EQ((-big).ToInt64Clamped(), std::numeric_limits<int64_t>::min());
    EXPECT_EQ(BigInteger(-42).ToInt64Clamped(), -42);
    EXPECT_DOUBLE_EQ(big.ToDouble(), 1.2345678901234568e29);
    // 1 followed by 400 zeros is beyond the largest double, about 1.8e308, so the conversion gives
    // an infinity that keeps the sign.
    const BigInteger huge = BigInteger::Parse("1" + std::string(400, '0'));
    EXPECT_EQ(huge.ToDouble(), std::numeric_limits<double>::infinity());
    EXPECT_EQ((-huge).ToDouble(), -std::numeric_limits<double>::infinity());
}

// Only the label setters need engine objects; the tests above work on plain values and use no
// fixture.
class NumberUtilsLabelTest : public EngineTesting::EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        label = Engine::GameObject::Create("label")->AddComponent<Engine::Text>();
    }

    Engine::Text* label = nullptr;
};

TEST_F(NumberUtilsLabelTest, SettersShowTheFormattedText)
{
    NumberUtils::SetFormattedInteger(label, int64_t{1234567});
    EXPECT_EQ(label->text(), "1,234,567");
    NumberUtils::SetFormattedInteger(label, 2.5);
    EXPECT_EQ(label->text(), "2");
    NumberUtils::SetFormattedBigInteger(label, BigInteger::Parse("10000000000000000000000"));
    EXPECT_EQ(label->text(), "10,000,000,000,000,000,000,000");
    NumberUtils::SetKMBCoins(label, 2.5e6, 1000, "$");
    EXPECT_EQ(label->text(), "$2.5M");
    // With neither text nor prefix the label is cleared, so the old "$2.5M" does not stay on
    // screen.
    NumberUtils::SetKMBCoins(label, std::nan(""), 1000, "");
    EXPECT_EQ(label->text(), "");
    // A failed conversion leaves the label as it was.
    NumberUtils::SetFormattedInteger(label, int32_t{7});
    // The conversion has to finish before the label is written, or the 7 set just above would be
    // lost.
    EXPECT_THROW(NumberUtils::SetFormattedInteger(label, 1e30f), OverflowException);
    EXPECT_EQ(label->text(), "7");
    EXPECT_THROW(NumberUtils::SetFormattedInteger(nullptr, int64_t{1}), NullReferenceException);
    // 1 with limit 1 falls under no tier and yields no text, yet a null label still throws.
    EXPECT_THROW(NumberUtils::SetKMBCoins(nullptr, 1, 1, ""), NullReferenceException);
}

}  // namespace
