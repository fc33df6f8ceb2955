// CoreLog: the logging entry of the engine-free framework code.
#pragma once

#include <any>
#include <memory>
#include <vector>

#include "kestrel/framework/core/ILoggerImpl.h"
#include "kestrel/framework/core/LogLevel.h"
#include "kestrel/framework/core/Utility.Text.h"

namespace VEX::Kestrel::Core
{

// Hands each message with its level to the installed logger (a do-nothing one until set).
// Callable from any thread; the logger is read and replaced atomically.
class CoreLog
{
public:
    CoreLog() = delete;

    // The logger used while none is installed: drops everything, Fatal included.
    class DummyLoggerImpl final : public ILoggerImpl
    {
    public:
        static const std::shared_ptr<DummyLoggerImpl>& Instance();

        void WriteLog(LogLevel, const FormatArg&) override {}
        void WriteLog(LogLevel, const FormatArg&, const std::any&) override {}
    };

    // The installed logger, or the dummy when none is.
    static std::shared_ptr<ILoggerImpl> Logger();
    // Installs the logger; null puts the dummy back in use.
    static void SetLogger(std::shared_ptr<ILoggerImpl> logger);

    // For each level: the message alone, with a context, and formatted with Text::Format
    // (formatted even when the dummy is in use, so format errors always surface).
    static void Debug(const FormatArg& message);
    static void Debug(const FormatArg& message, const std::any& context);
    static void DebugFormat(FormatText format, const FormatArg& arg0);
    static void DebugFormat(FormatText format, const FormatArg& arg0, const FormatArg& arg1);
    static void DebugFormat(FormatText format, const FormatArg& arg0, const FormatArg& arg1,
                            const FormatArg& arg2);
    static void DebugFormat(FormatText format, const std::vector<FormatArg>* args);

    static void Info(const FormatArg& message);
    static void Info(const FormatArg& message, const std::any& context);
    static void InfoFormat(FormatText format, const FormatArg& arg0);
    static void InfoFormat(FormatText format, const FormatArg& arg0, const FormatArg& arg1);
    static void InfoFormat(FormatText format, const FormatArg& arg0, const FormatArg& arg1,
                           const FormatArg& arg2);
    static void InfoFormat(FormatText format, const std::vector<FormatArg>* args);

    static void Warning(const FormatArg& message);
    static void Warning(const FormatArg& message, const std::any& context);
    static void WarningFormat(FormatText format, const FormatArg& arg0);
    static void WarningFormat(FormatText format, const FormatArg& arg0, const FormatArg& arg1);
    static void WarningFormat(FormatText format, const FormatArg& arg0, const FormatArg& arg1,
                              const FormatArg& arg2);
    static void WarningFormat(FormatText format, const std::vector<FormatArg>* args);

    static void Error(const FormatArg& message);
    static void Error(const FormatArg& message, const std::any& context);
    static void ErrorFormat(FormatText format, const FormatArg& arg0);
    static void ErrorFormat(FormatText format, const FormatArg& arg0, const FormatArg& arg1);
    static void ErrorFormat(FormatText format, const FormatArg& arg0, const FormatArg& arg1,
                            const FormatArg& arg2);
    static void ErrorFormat(FormatText format, const std::vector<FormatArg>* args);

    // With the engine's logger installed these throw Exception carrying the message text.
    static void Fatal(const FormatArg& message);
    static void Fatal(const FormatArg& message, const std::any& context);
    static void FatalFormat(FormatText format, const FormatArg& arg0);
    static void FatalFormat(FormatText format, const FormatArg& arg0, const FormatArg& arg1);
    static void FatalFormat(FormatText format, const FormatArg& arg0, const FormatArg& arg1,
                            const FormatArg& arg2);
    static void FatalFormat(FormatText format, const std::vector<FormatArg>* args);
};

}  // namespace VEX::Kestrel::Core
