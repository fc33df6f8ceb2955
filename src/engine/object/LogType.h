// LogType: the kinds of entry in the engine log, with the engine's own int values.
#pragma once

namespace Engine
{

enum class LogType
{
    Error = 0,
    Assert = 1,
    Warning = 2,
    Log = 3,
    Exception = 4,
};

// The short name of a log type ("Error", "Assert", "Warning", "Log", "Exception").
const char* LogTypeName(LogType type);

}  // namespace Engine
