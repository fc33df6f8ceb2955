// DefaultLogCallbackRegistrar: hooks log callbacks to the engine's main-thread log event.
#pragma once

#include <utility>
#include <vector>

#include "kestrel/framework/core/engine/ILogCallbackRegistrar.h"

namespace VEX::Kestrel::Engine
{

// Subscribes callbacks to the engine's log-message event for messages logged on the main
// thread. Main thread only.
class DefaultLogCallbackRegistrar final : public ILogCallbackRegistrar
{
public:
    ~DefaultLogCallbackRegistrar() override;

    void AddLogCallback(const LogCallback& callback) override;
    // Removes the first subscription equal to the callback; nothing happens when there is none.
    void RemoveLogCallback(const LogCallback& callback) override;

private:
    // The engine hands out an id per subscription; removal goes by that id.
    std::vector<std::pair<LogCallback, int>> m_Subscriptions;
};

}  // namespace VEX::Kestrel::Engine
