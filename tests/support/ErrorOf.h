// ErrorOf: the message (or the parameter name) of the error a call throws, for tests that check
// error texts.
#pragma once

#include <exception>
#include <string>

namespace KestrelTest
{

// Told apart from any message, also from an empty one.
inline constexpr const char* kNoError = "<no error>";

// The what() of the E that f throws, or kNoError when f returns. An exception of another kind is
// not caught, so the test fails on it.
template <class E = std::exception, class F>
std::string ErrorOf(F&& f)
{
    try
    {
        f();
    }
    catch (const E& e)
    {
        return e.what();
    }
    return kNoError;
}

// The ParamName() of the argument error E that f throws, or kNoError when f returns.
template <class E, class F>
std::string ErrorParamOf(F&& f)
{
    try
    {
        f();
    }
    catch (const E& e)
    {
        return e.ParamName();
    }
    return kNoError;
}

}  // namespace KestrelTest
