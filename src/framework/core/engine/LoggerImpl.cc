// Fatal is checked first, so a fatal message never reaches the log whatever its context.
// On a worker thread the thrown Core::Exception is the worker's to catch and report.
#include "kestrel/framework/core/engine/LoggerImpl.h"

#include <string>

#include "kestrel/engine/object/Debug.h"
#include "kestrel/engine/object/Object.h"
#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/Utility.Text.h"

namespace VEX::Kestrel::Engine
{

namespace
{

std::string TextOf(const Core::FormatArg& message)
{
    return Core::Utility::Text::Format("{0}", message);
}

::Engine::LogType TypeOf(Core::LogLevel logLevel)
{
    const auto index = static_cast<size_t>(logLevel);
    if (index >= LoggerImpl::LogTypes.size())
    {
        throw Core::ArgumentOutOfRangeException("logLevel");
    }
    return LoggerImpl::LogTypes[index];
}

// The engine object a context holds, or null for none; fails for anything else.
const ::Engine::Object* ContextObject(const std::any& context)
{
    if (!context.has_value() || context.type() == typeid(std::nullptr_t))
    {
        return nullptr;
    }
    if (const auto* object = std::any_cast<const ::Engine::Object*>(&context))
    {
        return *object;
    }
    if (const auto* object = std::any_cast<::Engine::Object*>(&context))
    {
        return *object;
    }
    throw Core::ArgumentException("Must be Engine.Object", "context");
}

}  // namespace

void LoggerImpl::WriteLog(Core::LogLevel logLevel, const Core::FormatArg& message)
{
    if (logLevel == Core::LogLevel::Fatal)
    {
        throw Core::Exception(TextOf(message));
    }
    ::Engine::Debug::Write(TypeOf(logLevel), TextOf(message));
}

void LoggerImpl::WriteLog(Core::LogLevel logLevel, const Core::FormatArg& message, const std::any& context)
{
    if (logLevel == Core::LogLevel::Fatal)
    {
        throw Core::Exception(TextOf(message));
    }
    const ::Engine::LogType type = TypeOf(logLevel);
    const ::Engine::Object* object = ContextObject(context);
    ::Engine::Debug::Write(type, TextOf(message), object);
}

}  // namespace VEX::Kestrel::Engine
