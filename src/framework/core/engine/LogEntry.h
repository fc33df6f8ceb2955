// LogEntry: one message of the engine log as the log collectors receive it.
#pragma once

#include <string>

#include "kestrel/engine/object/LogType.h"

namespace VEX::Kestrel::Engine
{

// The message text, the stack trace the engine gave with it (empty when none) and its type.
struct LogEntry
{
    std::string LogMessage;
    std::string StackTrace;
    ::Engine::LogType LogType;
};

}  // namespace VEX::Kestrel::Engine
