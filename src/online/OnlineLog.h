// OnlineLog: where the online services write their log lines; safe from any thread.
#pragma once

#include <exception>
#include <string>

namespace Networks::OnlineLog
{

// The framework log (its installed logger, and so the log collectors).
void Error(const std::string& message);
// The engine log's error channel directly, for the lines the system writes there itself.
void EngineError(const std::string& message);
// How a device or account identifier (udid, advertising id, push token, e-mail, phone) appears in
// a log line: "absent" or its length, never its text.
std::string IdentifierShape(const std::string& identifier);

// Runs work at an entry the platform calls (an SDK callback, an Android message): an exception is
// logged as an error after where, and goes no further into the platform's caller.
template <class Work>
void AtPlatformEntry(const char* where, Work&& work)
{
    try
    {
        work();
    }
    catch (const std::exception& e)
    {
        Error(std::string(where) + " " + e.what());
    }
    catch (...)
    {
        Error(std::string(where) + " failed.");
    }
}

}  // namespace Networks::OnlineLog
