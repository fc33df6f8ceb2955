// OnlineLog: where the online services write their log lines; safe from any thread.
#pragma once

#include <string>

namespace Networks::OnlineLog
{

// The framework log (its installed logger, and so the log collectors).
void Error(const std::string& message);
// The engine log's error channel directly, for the lines the system writes there itself.
void EngineError(const std::string& message);

}  // namespace Networks::OnlineLog
