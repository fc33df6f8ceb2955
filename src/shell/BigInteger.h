// BigInteger: an arbitrary-precision signed integer (libgmp), the language library's big integer
// as the number formatting and the rolling coin displays take it.
#pragma once

#include <gmp.h>

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

// A value type; copies are independent. Lua makes one with CS.BigInteger(n) or
// CS.BigInteger.Parse(text) and reads it back with ToString().
class BigInteger
{
public:
    template <class D>
    static void Describe(D& d)
    {
        d.template Constructor<>()
            .template Constructor<int64_t>()
            .Static("Parse", &BigInteger::Parse)
            .Method("ToString", &BigInteger::ToString);
    }

    BigInteger();
    BigInteger(int64_t value);
    BigInteger(const BigInteger& other);
    BigInteger(BigInteger&& other) noexcept;
    BigInteger& operator=(const BigInteger& other);
    BigInteger& operator=(BigInteger&& other) noexcept;
    ~BigInteger();

    // Decimal digits with an optional sign, white space allowed around them; anything else is a
    // FormatException.
    static BigInteger Parse(std::string_view text);

    // The plain decimal text: a "-" for negative values, no grouping.
    std::string ToString() const;

    bool operator==(const BigInteger& other) const;
    std::strong_ordering operator<=>(const BigInteger& other) const;

    // Exact arithmetic; division truncates toward zero and a zero divisor raises
    // DivideByZeroException.
    BigInteger operator+(const BigInteger& other) const;
    BigInteger operator-(const BigInteger& other) const;
    BigInteger operator-() const;
    BigInteger operator*(const BigInteger& other) const;
    BigInteger operator/(const BigInteger& other) const;
    BigInteger Abs() const;
    // -1, 0 or 1.
    int Sign() const;

    // The nearest 64-bit value: the value itself, or the end of the range it lies beyond.
    int64_t ToInt64Clamped() const;
    // Truncated toward zero where a double cannot hold every digit; beyond the double range, an
    // infinity of the value's sign.
    double ToDouble() const;

private:
    mpz_t m_Value;
};
