// The framework's error family: each kind carries the system's message exactly in what().
#pragma once

#include <exception>
#include <stdexcept>
#include <string>

namespace VEX::Kestrel::Core
{

// The general error; also what a fatal log message becomes. May carry the error that caused it.
class Exception : public std::runtime_error
{
public:
    explicit Exception(const std::string& message, std::exception_ptr inner = nullptr)
        : std::runtime_error(message), m_Inner(std::move(inner))
    {
    }

    std::exception_ptr InnerException() const { return m_Inner; }

private:
    std::exception_ptr m_Inner;
};

class InvalidOperationException : public Exception
{
public:
    using Exception::Exception;
};

class ArgumentException : public Exception
{
public:
    explicit ArgumentException(const std::string& message, std::string paramName = {})
        : Exception(message), m_ParamName(std::move(paramName))
    {
    }

    const std::string& ParamName() const { return m_ParamName; }

private:
    std::string m_ParamName;
};

class ArgumentNullException : public ArgumentException
{
public:
    explicit ArgumentNullException(std::string paramName,
                                   const std::string& message = "Value cannot be null.")
        : ArgumentException(message, std::move(paramName))
    {
    }
};

class ArgumentOutOfRangeException : public ArgumentException
{
public:
    explicit ArgumentOutOfRangeException(
        std::string paramName,
        const std::string& message = "Specified argument was out of the range of valid values.")
        : ArgumentException(message, std::move(paramName))
    {
    }
};

class KeyNotFoundException : public Exception
{
public:
    using Exception::Exception;
};

class IndexOutOfRangeException : public Exception
{
public:
    explicit IndexOutOfRangeException(
        const std::string& message = "Index was outside the bounds of the array.")
        : Exception(message)
    {
    }
};

class InvalidCastException : public Exception
{
public:
    using Exception::Exception;
};

class IOException : public Exception
{
public:
    using Exception::Exception;
};

class DirectoryNotFoundException : public IOException
{
public:
    using IOException::IOException;
};

class EndOfStreamException : public IOException
{
public:
    explicit EndOfStreamException(const std::string& message = "Unable to read beyond the end of the stream.")
        : IOException(message)
    {
    }
};

class FormatException : public Exception
{
public:
    explicit FormatException(const std::string& message = "Input string was not in a correct format.")
        : Exception(message)
    {
    }
};

class NotSupportedException : public Exception
{
public:
    using Exception::Exception;
};

// An operation needed an object that is missing (null or already destroyed).
class NullReferenceException : public Exception
{
public:
    explicit NullReferenceException(
        const std::string& message = "Object reference not set to an instance of an object.")
        : Exception(message)
    {
    }
};

// A lookup by name that matched more than one member.
class AmbiguousMatchException : public Exception
{
public:
    explicit AmbiguousMatchException(const std::string& message = "Ambiguous match found.")
        : Exception(message)
    {
    }
};

// An integer division by zero.
class DivideByZeroException : public Exception
{
public:
    explicit DivideByZeroException(const std::string& message = "Attempted to divide by zero.")
        : Exception(message)
    {
    }
};

// A conversion whose result does not fit its type.
class OverflowException : public Exception
{
public:
    using Exception::Exception;
};

}  // namespace VEX::Kestrel::Core
