// ILogCollector: a sink that receives the engine log's main-thread messages.
#pragma once

#include "kestrel/framework/core/engine/LogEntry.h"

namespace VEX::Kestrel::Engine
{

// Receives each entry through the log-collection manager, in the order collectors were added.
// A collector that logs while receiving gets that nested entry at once, before the rest.
class ILogCollector
{
public:
    virtual ~ILogCollector() = default;

    virtual void OnReceiveLogEntry(const LogEntry& logEntry) = 0;
};

}  // namespace VEX::Kestrel::Engine
