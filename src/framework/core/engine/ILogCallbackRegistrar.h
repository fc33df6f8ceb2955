// ILogCallbackRegistrar: subscribes log callbacks to the engine's log-message event.
#pragma once

#include <string>

#include "kestrel/engine/object/LogType.h"
#include "kestrel/framework/core/Delegate.h"

namespace VEX::Kestrel::Engine
{

// The engine's log callback: message text, stack trace and log type. Comparable, so the one
// that was added can be removed again by an equal delegate.
using LogCallback =
    Core::Delegate<void(const std::string& condition, const std::string& stackTrace, ::Engine::LogType type)>;

// Where the log-collection manager hooks in; tests give their own to drive it directly.
class ILogCallbackRegistrar
{
public:
    virtual ~ILogCallbackRegistrar() = default;

    virtual void AddLogCallback(const LogCallback& callback) = 0;
    virtual void RemoveLogCallback(const LogCallback& callback) = 0;
};

}  // namespace VEX::Kestrel::Engine
