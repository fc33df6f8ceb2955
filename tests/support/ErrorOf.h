// ErrorOf: the message of what a call throws, for tests that check error texts.
#pragma once

#include <exception>
#include <string>

namespace KestrelTest
{

// The what() of the exception f throws, or "" when f returns.
template <class F>
std::string ErrorOf(F&& f)
{
    try
    {
        f();
    }
    catch (const std::exception& e)
    {
        return e.what();
    }
    return "";
}

}  // namespace KestrelTest
