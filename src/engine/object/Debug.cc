// Debug: builds entries, echoes them to stderr and hands them to Application's callbacks.
#include "kestrel/engine/object/Debug.h"

#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <typeinfo>

#include "kestrel/engine/device/Application.h"
#include "kestrel/engine/object/Demangle.h"
#include "kestrel/engine/object/GlobalState.h"

namespace Engine
{

namespace
{

// Turns each log call into one entry, echoes it to stderr if the filter lets it through, and then
// hands it to Application. The Log functions go through Write, which adds an empty stack trace, to
// WriteEntry, where the filter is applied. The filter and the debug-build flag are atomics, so
// threads can read them while another sets them; the mutex covers only the printing.
std::atomic<LogEcho> g_Echo{LogEcho::All};
std::atomic<bool> g_IsDebugBuild{false};
std::mutex g_EchoMutex;
// The echo's time stamps count from the process's start on the steady clock, which never jumps
// with the wall clock. A function's static, so an entry written during another file's static
// initialisation still finds it set.
std::chrono::steady_clock::time_point EchoStart()
{
    static const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    return start;
}
// Fixes the start during static initialisation. Without it the clock would begin at the first
// echoed entry.
[[maybe_unused]] const std::chrono::steady_clock::time_point s_EchoStarted = EchoStart();

// Errors still lets asserts and exceptions through, since it excludes only Log and Warning;
// Warnings excludes only Log.
bool Shows(LogEcho echo, LogType type)
{
    switch (echo)
    {
        case LogEcho::All:
            return true;
        case LogEcho::Warnings:
            return type != LogType::Log;
        case LogEcho::Errors:
            return type != LogType::Log && type != LogType::Warning;
        case LogEcho::None:
            return false;
    }
    return false;
}

// Hands GlobalState a function that puts both settings back to their initial values; a new setting
// in this file needs a line here too.
[[maybe_unused]] const bool s_Joined = GlobalState::Join(
    []
    {
        Debug::SetEcho(LogEcho::All);
        Debug::SetIsDebugBuild(false);
    });

}  // namespace

const char* LogTypeName(LogType type)
{
    switch (type)
    {
        case LogType::Error:
            return "Error";
        case LogType::Assert:
            return "Assert";
        case LogType::Warning:
            return "Warning";
        case LogType::Log:
            return "Log";
        case LogType::Exception:
            return "Exception";
    }
    return "Unknown";
}

void Debug::Log(const std::string& message, const Object* context)
{
    Write(LogType::Log, message, context);
}

void Debug::LogWarning(const std::string& message, const Object* context)
{
    Write(LogType::Warning, message, context);
}

void Debug::LogError(const std::string& message, const Object* context)
{
    Write(LogType::Error, message, context);
}

void Debug::LogAssertion(const std::string& message, const Object* context)
{
    Write(LogType::Assert, message, context);
}

void Debug::LogException(const std::exception& exception, const Object* context)
{
    // The text is built from the exception's dynamic type, so a std::runtime_error passed as
    // std::exception is still logged under its own name.
    Write(LogType::Exception, ExceptionText(exception), context);
}

void Debug::Write(LogType type, const std::string& message, const Object* /*context*/)
{
    WriteEntry(type, message, std::string());
}

void Debug::WriteEntry(LogType type, const std::string& condition, const std::string& stackTrace)
{
    // The filter guards the echo alone; an entry it hides still reaches Application below.
    if (Shows(g_Echo.load(std::memory_order_relaxed), type))
    {
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - EchoStart()).count();
        char stamp[32];
        // to_chars writes no terminating null, so the length goes to fprintf as the precision.
        // 12.3456 seconds becomes "12.346", padded on the left to ten characters.
        const auto end = std::to_chars(stamp, stamp + sizeof stamp, seconds, std::chars_format::fixed, 3).ptr;
        // Keeps an entry and its stack trace together when several threads log. The lock ends with
        // this block, before RaiseLogMessage, so a callback that logs again does not block on it.
        std::lock_guard<std::mutex> lock(g_EchoMutex);
        std::fprintf(stderr, "[%10.*s] [%s] %s\n", static_cast<int>(end - stamp), stamp, LogTypeName(type),
                     condition.c_str());
        if (!stackTrace.empty())
        {
            std::fprintf(stderr, "    %s\n", stackTrace.c_str());
        }
    }
    Application::RaiseLogMessage(condition, stackTrace, type);
}

std::string Debug::ExceptionText(const std::exception& exception)
{
    std::string text = detail::DemangledName(typeid(exception).name());
    text += ": ";
    text += exception.what();
    return text;
}

void Debug::SetEcho(LogEcho echo)
{
    // Relaxed order is enough, as no other data is published through the filter.
    g_Echo.store(echo, std::memory_order_relaxed);
}

LogEcho Debug::Echo()
{
    return g_Echo.load(std::memory_order_relaxed);
}

bool Debug::isDebugBuild()
{
    return g_IsDebugBuild.load();
}

void Debug::SetIsDebugBuild(bool value)
{
    g_IsDebugBuild.store(value);
}

}  // namespace Engine
