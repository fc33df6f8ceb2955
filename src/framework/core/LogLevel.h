// LogLevel: how severe a log message is; Fatal messages become errors instead of log lines.
#pragma once

namespace VEX::Kestrel::Core
{

enum class LogLevel
{
    Debug = 0,
    Info = 1,
    Warning = 2,
    Error = 3,
    Fatal = 4,
};

}  // namespace VEX::Kestrel::Core
