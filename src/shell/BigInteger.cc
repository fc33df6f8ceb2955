// BigInteger: RAII over mpz_t; parsing checks the digits itself so libgmp never sees a base prefix.
#include "kestrel/shell/BigInteger.h"

#include <limits>
#include <utility>

#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/Utility.Text.h"

// Wraps one libgmp integer of unlimited size as a value type. Each constructor initialises the
// number and the destructor clears it, so the other methods can rely on it being initialised. The
// arithmetic operators write into a fresh result and leave both operands unchanged. Conversions to
// fixed-size types saturate: to the int64_t limits, or to infinity for double.
BigInteger::BigInteger()
{
    mpz_init(m_Value);
}

BigInteger::BigInteger(int64_t value)
{
    // mpz_set_si takes a long, which is 64 bits on every target we build for.
    static_assert(sizeof(long) == sizeof(int64_t));
    mpz_init_set_si(m_Value, static_cast<long>(value));
}

BigInteger::BigInteger(const BigInteger& other)
{
    mpz_init_set(m_Value, other.m_Value);
}

// A moved-from value is 0 (mpz_init allocates nothing).
BigInteger::BigInteger(BigInteger&& other) noexcept
{
    mpz_init(m_Value);
    mpz_swap(m_Value, other.m_Value);
}

BigInteger& BigInteger::operator=(const BigInteger& other)
{
    mpz_set(m_Value, other.m_Value);
    return *this;
}

BigInteger& BigInteger::operator=(BigInteger&& other) noexcept
{
    // Unlike the move constructor, this leaves the old value in other, whose destructor frees it:
    // with a = 5 and b = 7, a = std::move(b) leaves b at 5.
    mpz_swap(m_Value, other.m_Value);
    return *this;
}

BigInteger::~BigInteger()
{
    mpz_clear(m_Value);
}

// Accepts surrounding whitespace and one sign: " -42 " is trimmed, loses its sign, is read as 42
// and then negated.
BigInteger BigInteger::Parse(std::string_view text)
{
    std::string_view digits = VEX::Kestrel::Core::Utility::Text::Trim(text);
    bool negative = false;
    if (!digits.empty() && (digits.front() == '-' || digits.front() == '+'))
    {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    // Starting from the empty check refuses "" and a lone "-"; a second sign, as in "+-5", fails
    // the digit test.
    bool valid = !digits.empty();
    for (char c : digits)
    {
        valid = valid && c >= '0' && c <= '9';
    }
    if (!valid)
    {
        throw VEX::Kestrel::Core::FormatException("The value could not be parsed.");
    }
    BigInteger result;
    // The copy supplies the terminator a string_view may lack. Base 10 is explicit, so leading
    // zeros do not mean octal: "010" is 10.
    mpz_set_str(result.m_Value, std::string(digits).c_str(), 10);
    if (negative)
    {
        mpz_neg(result.m_Value, result.m_Value);
    }
    return result;
}

std::string BigInteger::ToString() const
{
    // mpz_sizeinbase may overstate by one; the sign and the terminator take two more.
    std::string text(mpz_sizeinbase(m_Value, 10) + 2, '\0');
    mpz_get_str(text.data(), 10, m_Value);
    // Cuts the buffer at the terminator, because the size above is only an upper bound and would
    // leave null characters in the text.
    text.resize(std::char_traits<char>::length(text.c_str()));
    return text;
}

bool BigInteger::operator==(const BigInteger& other) const
{
    return mpz_cmp(m_Value, other.m_Value) == 0;
}

std::strong_ordering BigInteger::operator<=>(const BigInteger& other) const
{
    const int c = mpz_cmp(m_Value, other.m_Value);
    // mpz_cmp promises only the sign of its result, not exactly -1 or 1, so the sign is what gets
    // tested.
    return c < 0   ? std::strong_ordering::less
           : c > 0 ? std::strong_ordering::greater
                   : std::strong_ordering::equal;
}

BigInteger BigInteger::operator+(const BigInteger& other) const
{
    BigInteger result;
    mpz_add(result.m_Value, m_Value, other.m_Value);
    return result;
}

BigInteger BigInteger::operator-(const BigInteger& other) const
{
    BigInteger result;
    mpz_sub(result.m_Value, m_Value, other.m_Value);
    return result;
}

BigInteger BigInteger::operator-() const
{
    BigInteger result;
    mpz_neg(result.m_Value, m_Value);
    return result;
}

BigInteger BigInteger::operator*(const BigInteger& other) const
{
    BigInteger result;
    mpz_mul(result.m_Value, m_Value, other.m_Value);
    return result;
}

BigInteger BigInteger::operator/(const BigInteger& other) const
{
    // libgmp divides by zero with a signal, so the check comes first.
    if (mpz_sgn(other.m_Value) == 0)
    {
        throw VEX::Kestrel::Core::DivideByZeroException();
    }
    BigInteger result;
    // Truncates toward zero as C++ integer division does: -7 / 2 is -3.
    mpz_tdiv_q(result.m_Value, m_Value, other.m_Value);
    return result;
}

BigInteger BigInteger::Abs() const
{
    BigInteger result;
    mpz_abs(result.m_Value, m_Value);
    return result;
}

int BigInteger::Sign() const
{
    return mpz_sgn(m_Value);
}

int64_t BigInteger::ToInt64Clamped() const
{
    // The constructor's static_assert makes long as wide as int64_t, so fitting one is fitting the
    // other. 2^63 does not fit and becomes the int64_t maximum.
    if (mpz_fits_slong_p(m_Value))
    {
        return static_cast<int64_t>(mpz_get_si(m_Value));
    }
    return mpz_sgn(m_Value) < 0 ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
}

double BigInteger::ToDouble() const
{
    // mpz_get_d leaves the result undefined past the double range.
    if (mpz_sizeinbase(m_Value, 2) > static_cast<size_t>(std::numeric_limits<double>::max_exponent))
    {
        return mpz_sgn(m_Value) < 0 ? -std::numeric_limits<double>::infinity()
                                    : std::numeric_limits<double>::infinity();
    }
    // Here the value has at most 1024 bits. mpz_get_d truncates toward zero, so even the largest
    // such value stays finite, while 2^1024 has 1025 bits and took the branch above.
    return mpz_get_d(m_Value);
}
