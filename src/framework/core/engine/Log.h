// Log: the logging entry of the engine-side framework, the game code and the Lua scripts.
#pragma once

#include <memory>
#include <vector>

#include "kestrel/engine/object/Object.h"
#include "kestrel/framework/core/ILoggerImpl.h"
#include "kestrel/framework/core/Utility.Text.h"

namespace VEX::Kestrel::Engine
{

// Passes every message on to CoreLog, which owns the installed logger; a context here is an
// engine object. The Debug forms do nothing at all: they neither format nor log.
class Log
{
public:
    // Every member is static and the logger lives in CoreLog, so there is no state for an instance
    // to hold.
    Log() = delete;

    // Ownership is shared: a caller that keeps its own pointer still refers to the installed
    // logger.
    static void SetLogger(std::shared_ptr<Core::ILoggerImpl> loggerImpl);

    // A call compiles to the same checks as the other levels, so its arguments must still convert
    // to FormatArg.
    static void Debug(const Core::FormatArg& message);
    static void Debug(const Core::FormatArg& message, const ::Engine::Object* context);
    static void DebugFormat(Core::FormatText format, const Core::FormatArg& arg0);
    static void DebugFormat(Core::FormatText format, const Core::FormatArg& arg0,
                            const Core::FormatArg& arg1);
    static void DebugFormat(Core::FormatText format, const Core::FormatArg& arg0, const Core::FormatArg& arg1,
                            const Core::FormatArg& arg2);
    // The list is never dereferenced here, so even a null pointer does no harm at this level.
    static void DebugFormat(Core::FormatText format, const std::vector<Core::FormatArg>* args);

    // LoggerImpl writes this level as LogType::Log, the type it also gives to Debug.
    static void Info(const Core::FormatArg& message);
    // A pointer to a class derived from Object converts to the base at this parameter, which gives
    // LoggerImpl the one pointer type it looks for. Null is accepted there and means no object.
    static void Info(const Core::FormatArg& message, const ::Engine::Object* context);
    // Placeholders count from zero, so arg0 fills {0}.
    static void InfoFormat(Core::FormatText format, const Core::FormatArg& arg0);
    static void InfoFormat(Core::FormatText format, const Core::FormatArg& arg0, const Core::FormatArg& arg1);
    static void InfoFormat(Core::FormatText format, const Core::FormatArg& arg0, const Core::FormatArg& arg1,
                           const Core::FormatArg& arg2);
    // A vector's address or a literal nullptr as the second argument selects this form, not the
    // arg0 one, since a pointer conversion ranks above building a FormatArg.
    static void InfoFormat(Core::FormatText format, const std::vector<Core::FormatArg>* args);

    static void Warning(const Core::FormatArg& message);
    // Only the pointer is passed on, so the caller keeps ownership of the object.
    static void Warning(const Core::FormatArg& message, const ::Engine::Object* context);
    static void WarningFormat(Core::FormatText format, const Core::FormatArg& arg0);
    static void WarningFormat(Core::FormatText format, const Core::FormatArg& arg0,
                              const Core::FormatArg& arg1);
    static void WarningFormat(Core::FormatText format, const Core::FormatArg& arg0,
                              const Core::FormatArg& arg1, const Core::FormatArg& arg2);
    static void WarningFormat(Core::FormatText format, const std::vector<Core::FormatArg>* args);

    // LoggerImpl writes an error and throws nothing for the level itself, so the caller must
    // handle the failure after logging it; use Fatal to break off.
    static void Error(const Core::FormatArg& message);
    static void Error(const Core::FormatArg& message, const ::Engine::Object* context);
    static void ErrorFormat(Core::FormatText format, const Core::FormatArg& arg0);
    static void ErrorFormat(Core::FormatText format, const Core::FormatArg& arg0,
                            const Core::FormatArg& arg1);
    static void ErrorFormat(Core::FormatText format, const Core::FormatArg& arg0, const Core::FormatArg& arg1,
                            const Core::FormatArg& arg2);
    static void ErrorFormat(Core::FormatText format, const std::vector<Core::FormatArg>* args);

    // With LoggerImpl installed these throw Core::Exception carrying the message text.
    static void Fatal(const Core::FormatArg& message);
    // LoggerImpl throws before it looks at the context, so the object is neither checked nor
    // mentioned in the exception.
    static void Fatal(const Core::FormatArg& message, const ::Engine::Object* context);
    // Not marked [[noreturn]]: whether control comes back depends on the installed logger, so a
    // function that returns a value still needs a return after this call.
    static void FatalFormat(Core::FormatText format, const Core::FormatArg& arg0);
    static void FatalFormat(Core::FormatText format, const Core::FormatArg& arg0,
                            const Core::FormatArg& arg1);
    static void FatalFormat(Core::FormatText format, const Core::FormatArg& arg0, const Core::FormatArg& arg1,
                            const Core::FormatArg& arg2);
    static void FatalFormat(Core::FormatText format, const std::vector<Core::FormatArg>* args);
};

}  // namespace VEX::Kestrel::Engine
