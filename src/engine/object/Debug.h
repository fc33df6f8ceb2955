// Debug: the engine log. Every entry goes to the log-received callbacks of Application and is
// echoed to stderr through a filter the host sets, as "[<seconds>] [<type>] <condition>" with the
// seconds of the steady clock since the process started.
#pragma once

#include <exception>
#include <string>

#include "kestrel/engine/object/LogType.h"

namespace Engine
{

class Object;

// Which entries the stderr echo shows.
enum class LogEcho
{
    All,       // every entry
    Warnings,  // warnings, errors, asserts and exceptions
    Errors,    // errors, asserts and exceptions
    None,
};

// Static entry to the engine log; callable from any thread. The context object is accepted
// for the callers that name one; the headless log does not show it.
class Debug
{
public:
    Debug() = delete;

    static void Log(const std::string& message, const Object* context = nullptr);
    static void LogWarning(const std::string& message, const Object* context = nullptr);
    static void LogError(const std::string& message, const Object* context = nullptr);
    static void LogAssertion(const std::string& message, const Object* context = nullptr);
    // Condition text "<type>: <what()>", as the engine shows exceptions.
    static void LogException(const std::exception& exception, const Object* context = nullptr);

    // Writes one entry of the given type with no stack trace.
    static void Write(LogType type, const std::string& message, const Object* context = nullptr);
    // Writes one entry with its stack trace; the path every other operation ends in.
    static void WriteEntry(LogType type, const std::string& condition, const std::string& stackTrace);

    // "<demangled type>: <what()>".
    static std::string ExceptionText(const std::exception& exception);

    static void SetEcho(LogEcho echo);
    static LogEcho Echo();

    // Whether the build is a development build; false unless the host or a test says so.
    static bool isDebugBuild();
    static void SetIsDebugBuild(bool value);
};

}  // namespace Engine
