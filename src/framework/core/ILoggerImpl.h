// ILoggerImpl: the logger that CoreLog and Log hand every message to.
#pragma once

#include <any>

#include "kestrel/framework/core/LogLevel.h"
#include "kestrel/framework/core/Utility.Text.h"

namespace VEX::Kestrel::Core
{

// Writes one message at a level, optionally with a context object (empty when none).
// The composition root installs the engine's implementation; until then messages are dropped.
class ILoggerImpl
{
public:
    virtual ~ILoggerImpl() = default;

    virtual void WriteLog(LogLevel logLevel, const FormatArg& message) = 0;
    virtual void WriteLog(LogLevel logLevel, const FormatArg& message, const std::any& context) = 0;
};

}  // namespace VEX::Kestrel::Core
