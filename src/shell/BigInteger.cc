// BigInteger: RAII over mpz_t; parsing checks the digits itself so libgmp never sees a base prefix.
#include "kestrel/shell/BigInteger.h"

#include <utility>

#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/Utility.Text.h"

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
    mpz_swap(m_Value, other.m_Value);
    return *this;
}

BigInteger::~BigInteger()
{
    mpz_clear(m_Value);
}

BigInteger BigInteger::Parse(std::string_view text)
{
    std::string_view digits = VEX::Kestrel::Core::Utility::Text::Trim(text);
    bool negative = false;
    if (!digits.empty() && (digits.front() == '-' || digits.front() == '+'))
    {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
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
    text.resize(std::char_traits<char>::length(text.c_str()));
    return text;
}

bool BigInteger::operator==(const BigInteger& other) const
{
    return mpz_cmp(m_Value, other.m_Value) == 0;
}
