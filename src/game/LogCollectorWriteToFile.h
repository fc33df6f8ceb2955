// LogCollectorWriteToFile: a log collector that writes the engine log to "GameLog.txt" in the
// temporary cache folder, in batches.
#pragma once

#include <deque>
#include <string>

#include "framework/core/engine/ILogCollector.h"

namespace KTOV_Lumen::Slot
{

// Installed by the composition root in development builds; each run starts an empty file. Entries
// wait in a queue and are written once more than HowManyLogEntriesToWriteInABatch are queued, or
// when ForceWrite is called (at quit). Main thread only.
//
// File format (UTF-8, appended): a Log entry is "[Log]<message>\n"; every other type is
// "[<type>]<message>\n<stack trace>\n", the type named as the engine names it.
class LogCollectorWriteToFile final : public VEX::Kestrel::Engine::ILogCollector
{
public:
    static constexpr const char* DeviceLogFileName = "GameLog.txt";
    static constexpr size_t HowManyLogEntriesToWriteInABatch = 20;

    // The engine's temporary cache path joined with "Logs", as it stands now.
    static std::string LogDirectory();

    // Makes the folder when missing and empties the file. Throws IOException when it cannot.
    LogCollectorWriteToFile();

    void OnReceiveLogEntry(const VEX::Kestrel::Engine::LogEntry& logEntry) override;
    // Writes every queued entry, oldest first. A failed write throws IOException and drops the
    // entries of that batch not yet written, so a failing disk never makes the queue grow.
    void ForceWrite();

    const std::string& LogFilePath() const { return logFilePath; }

private:
    std::string logFilePath;
    std::deque<VEX::Kestrel::Engine::LogEntry> logEntriesToWrite;
};

}  // namespace KTOV_Lumen::Slot
