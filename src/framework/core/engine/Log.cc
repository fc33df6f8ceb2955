// Every form but Debug's forwards to the CoreLog form of the same level; the context goes on as
// an engine-object pointer, which LoggerImpl accepts.
#include "kestrel/framework/core/engine/Log.h"

#include <any>

#include "kestrel/framework/core/CoreLog.h"

namespace VEX::Kestrel::Engine
{

using Core::CoreLog;
using Core::FormatArg;
using Core::FormatText;

// The logger goes straight to CoreLog and nothing is kept here, so code that logs through CoreLog
// directly gets the same logger.
void Log::SetLogger(std::shared_ptr<Core::ILoggerImpl> loggerImpl)
{
    CoreLog::SetLogger(std::move(loggerImpl));
}

// The bodies are empty, but these are ordinary functions: a caller's argument expressions are
// still evaluated, side effects included.
void Log::Debug(const FormatArg&) {}
void Log::Debug(const FormatArg&, const ::Engine::Object*) {}
// The format is never read, so a mistake in it shows up only when the call is changed to another
// level.
void Log::DebugFormat(FormatText, const FormatArg&) {}
void Log::DebugFormat(FormatText, const FormatArg&, const FormatArg&) {}
void Log::DebugFormat(FormatText, const FormatArg&, const FormatArg&, const FormatArg&) {}
void Log::DebugFormat(FormatText, const std::vector<FormatArg>*) {}

// Defines the six forms of one level by token pasting: with Name as Info it makes Log::Info and
// Log::InfoFormat, which call CoreLog::Info and CoreLog::InfoFormat. The context is wrapped as
// exactly const ::Engine::Object*, because LoggerImpl finds it with std::any_cast, which matches
// the exact type and would miss a derived class's pointer. A null context still makes a non-empty
// any, which LoggerImpl unwraps to a null object. Keep // comments out of the body: the trailing
// backslash would pull the next line into them.
#define KESTREL_LOG_LEVEL(Name)                                                             \
    void Log::Name(const FormatArg& message)                                                \
    {                                                                                       \
        CoreLog::Name(message);                                                             \
    }                                                                                       \
    void Log::Name(const FormatArg& message, const ::Engine::Object* context)               \
    {                                                                                       \
        CoreLog::Name(message, std::any(context));                                          \
    }                                                                                       \
    void Log::Name##Format(FormatText format, const FormatArg& arg0)                        \
    {                                                                                       \
        CoreLog::Name##Format(format, arg0);                                                \
    }                                                                                       \
    void Log::Name##Format(FormatText format, const FormatArg& arg0, const FormatArg& arg1) \
    {                                                                                       \
        CoreLog::Name##Format(format, arg0, arg1);                                          \
    }                                                                                       \
    void Log::Name##Format(FormatText format, const FormatArg& arg0, const FormatArg& arg1, \
                           const FormatArg& arg2)                                           \
    {                                                                                       \
        CoreLog::Name##Format(format, arg0, arg1, arg2);                                    \
    }                                                                                       \
    void Log::Name##Format(FormatText format, const std::vector<FormatArg>* args)           \
    {                                                                                       \
        CoreLog::Name##Format(format, args);                                                \
    }

// Debug is absent because its empty bodies are written out above and would be defined twice. Fatal
// expands like the rest: the throw comes from the installed logger, not from here.
KESTREL_LOG_LEVEL(Info)
KESTREL_LOG_LEVEL(Warning)
KESTREL_LOG_LEVEL(Error)
KESTREL_LOG_LEVEL(Fatal)

#undef KESTREL_LOG_LEVEL

}  // namespace VEX::Kestrel::Engine
