// LoggerImpl: the logger that writes framework and game messages to the engine log.
#pragma once

#include <any>
#include <array>

#include "kestrel/engine/object/LogType.h"
#include "kestrel/framework/core/ILoggerImpl.h"

namespace VEX::Kestrel::Engine
{

// Writes each message to the engine log with the log type of its level, on the calling
// thread. A Fatal message is never written: it throws Core::Exception carrying its text.
class LoggerImpl final : public Core::ILoggerImpl
{
public:
    // The engine log type of each level, indexed by level; Fatal's entry is never used.
    static constexpr std::array<::Engine::LogType, 5> LogTypes{
        ::Engine::LogType::Log, ::Engine::LogType::Log, ::Engine::LogType::Warning, ::Engine::LogType::Error,
        ::Engine::LogType::Error};

    void WriteLog(Core::LogLevel logLevel, const Core::FormatArg& message) override;
    // The context is empty (none) or an engine object (a pointer to ::Engine::Object); anything
    // else fails with "Must be Engine.Object" for "context" and nothing is written.
    void WriteLog(Core::LogLevel logLevel, const Core::FormatArg& message, const std::any& context) override;
};

}  // namespace VEX::Kestrel::Engine
