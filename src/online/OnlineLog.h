// OnlineLog: where the online services write their log lines; safe from any thread.
#pragma once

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

}  // namespace Networks::OnlineLog
