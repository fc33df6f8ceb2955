// ErrorText<E>(fn): runs fn and gives the message of the E it throws, so tests compare messages.
#pragma once

#include <string>

template <class E, class F>
std::string ErrorText(F&& fn)
{
    try
    {
        fn();
    }
    catch (const E& e)
    {
        return e.what();
    }
    return "<no error>";
}

// The parameter name of the argument error fn throws.
template <class E, class F>
std::string ErrorParam(F&& fn)
{
    try
    {
        fn();
    }
    catch (const E& e)
    {
        return e.ParamName();
    }
    return "<no error>";
}
