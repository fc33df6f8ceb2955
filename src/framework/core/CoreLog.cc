// The logger lives in an atomic shared pointer: a writer on any thread keeps the logger it read
// alive for its write even if another thread replaces it meanwhile.
#include "kestrel/framework/core/CoreLog.h"

#include <atomic>

namespace VEX::Kestrel::Core
{

namespace
{

// Forwards each log call to the installed logger, or to one shared dummy when none is installed.
// SetLogger stores into a single atomic slot and Logger reads it; the level methods, generated by
// the macro below, get their logger from there and pass WriteLog their level with the message. The
// slot is a function-local static made on first use, so logging also works while other static
// objects are still being constructed.
std::atomic<std::shared_ptr<ILoggerImpl>>& InstalledLogger()
{
    static std::atomic<std::shared_ptr<ILoggerImpl>> s_Logger;
    return s_Logger;
}

}  // namespace

// The dummy is made once, on the first call, and that is thread-safe for a local static; later
// calls share it instead of allocating.
const std::shared_ptr<CoreLog::DummyLoggerImpl>& CoreLog::DummyLoggerImpl::Instance()
{
    static const std::shared_ptr<DummyLoggerImpl> s_Instance = std::make_shared<DummyLoggerImpl>();
    return s_Instance;
}

std::shared_ptr<ILoggerImpl> CoreLog::Logger()
{
    // Loaded once into a local, then tested and returned: a second load could give null if another
    // thread cleared the slot in between. Acquire pairs with the release in SetLogger, so the
    // logger's state from before it was installed is visible here.
    std::shared_ptr<ILoggerImpl> logger = InstalledLogger().load(std::memory_order_acquire);
    if (logger)
    {
        return logger;
    }
    // Keeps the result from being null, which is why the level methods use it without a test.
    return DummyLoggerImpl::Instance();
}

void CoreLog::SetLogger(std::shared_ptr<ILoggerImpl> logger)
{
    // Storing null brings the dummy back. The replaced logger lives until its last holder lets go,
    // so its destructor may run on a thread that was still writing through it.
    InstalledLogger().store(std::move(logger), std::memory_order_release);
}

// The six forms of one level. The format forms fetch the logger before formatting.
#define KESTREL_CORELOG_LEVEL(Name)                                                             \
    void CoreLog::Name(const FormatArg& message)                                                \
    {                                                                                           \
        Logger()->WriteLog(LogLevel::Name, message);                                            \
    }                                                                                           \
    void CoreLog::Name(const FormatArg& message, const std::any& context)                       \
    {                                                                                           \
        Logger()->WriteLog(LogLevel::Name, message, context);                                   \
    }                                                                                           \
    void CoreLog::Name##Format(FormatText format, const FormatArg& arg0)                        \
    {                                                                                           \
        auto logger = Logger();                                                                 \
        logger->WriteLog(LogLevel::Name, Utility::Text::Format(format, arg0));                  \
    }                                                                                           \
    void CoreLog::Name##Format(FormatText format, const FormatArg& arg0, const FormatArg& arg1) \
    {                                                                                           \
        auto logger = Logger();                                                                 \
        logger->WriteLog(LogLevel::Name, Utility::Text::Format(format, arg0, arg1));            \
    }                                                                                           \
    void CoreLog::Name##Format(FormatText format, const FormatArg& arg0, const FormatArg& arg1, \
                               const FormatArg& arg2)                                           \
    {                                                                                           \
        auto logger = Logger();                                                                 \
        logger->WriteLog(LogLevel::Name, Utility::Text::Format(format, arg0, arg1, arg2));      \
    }                                                                                           \
    void CoreLog::Name##Format(FormatText format, const std::vector<FormatArg>* args)           \
    {                                                                                           \
        auto logger = Logger();                                                                 \
        logger->WriteLog(LogLevel::Name, Utility::Text::Format(format, args));                  \
    }

// The argument serves as method name, as prefix of the Format methods and as LogLevel enumerator:
// this line defines Debug and DebugFormat, both writing at LogLevel::Debug. A new level therefore
// needs the enumerator and the declarations in the class as well. In the Format methods a logger
// installed during formatting does not receive that message, and the text is formatted even when
// the dummy is in use.
KESTREL_CORELOG_LEVEL(Debug)
KESTREL_CORELOG_LEVEL(Info)
KESTREL_CORELOG_LEVEL(Warning)
KESTREL_CORELOG_LEVEL(Error)
KESTREL_CORELOG_LEVEL(Fatal)

#undef KESTREL_CORELOG_LEVEL

}  // namespace VEX::Kestrel::Core
