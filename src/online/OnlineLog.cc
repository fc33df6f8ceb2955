// OnlineLog: the framework's Log and the engine's Debug log.
#include "kestrel/online/OnlineLog.h"

#include "kestrel/engine/object/Debug.h"
#include "kestrel/framework/core/engine/Log.h"

namespace Networks::OnlineLog
{

// Sends lines to one of two logs, the framework's or the engine's, and reduces an identifier to a
// loggable description, such as "present, 5 characters" for a five-byte string.
void Error(const std::string& message)
{
    VEX::Kestrel::Engine::Log::Error(message);
}

void EngineError(const std::string& message)
{
    Engine::Debug::LogError(message);
}

}  // namespace Networks::OnlineLog

std::string Networks::OnlineLog::IdentifierShape(const std::string& identifier)
{
    return identifier.empty() ? "absent" : "present, " + std::to_string(identifier.size()) + " characters";
}
