// HttpRequestState: where an HTTP request stands; the failure states' names reach Lua.
#pragma once

#include <string_view>

namespace KTOV_Lumen::Slot
{

enum class HttpRequestState
{
    Initial,
    Processing,
    Finished,  // an answer arrived (any status)
    Error,     // no answer: refused, cut, TLS refused, bad URL, refused before sending
    Aborted,
    ConnectionTimedOut,  // the connect time-out passed before the connection stood
    TimedOut,            // the request time-out passed
};

std::string_view ToString(HttpRequestState state);

}  // namespace KTOV_Lumen::Slot
