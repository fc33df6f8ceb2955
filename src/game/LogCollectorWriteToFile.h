// LogCollectorWriteToFile: a log collector that writes the engine log to "GameLog.txt" in the
// temporary cache folder, in batches.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "kestrel/framework/core/engine/ILogCollector.h"

namespace KTOV_Lumen::Slot
{

// Installed by the composition root in development builds; each run starts an empty file. Entries
// wait in a queue and are written once more than HowManyLogEntriesToWriteInABatch are queued, at
// once when an Error, Assert or Exception entry arrives (so a crash right after keeps what
// matters), or when ForceWrite is called (at quit). Main thread only.
//
// The file never grows past maxFileBytes: the entry that would cross it is dropped and nothing is
// written after it. A file error turns the collector off for the rest of the run; it says so once
// through the log and never raises into the code that logged.
//
// File format (UTF-8, appended): a Log entry is "[Log]<message>\n"; every other type is
// "[<type>]<message>\n<stack trace>\n", the type named as the engine names it.
class LogCollectorWriteToFile final : public VEX::Kestrel::Engine::ILogCollector
{
public:
    static constexpr const char* DeviceLogFileName = "GameLog.txt";
    static constexpr size_t HowManyLogEntriesToWriteInABatch = 20;
    static constexpr uint64_t kDefaultMaxFileBytes = 16u * 1024 * 1024;

    // The engine's temporary cache path joined with "Logs", as it stands now.
    static std::string LogDirectory();

    // Makes the folder when missing and empties the file.
    explicit LogCollectorWriteToFile(uint64_t maxFileBytes = kDefaultMaxFileBytes);

    void OnReceiveLogEntry(const VEX::Kestrel::Engine::LogEntry& logEntry) override;
    // Writes every queued entry, oldest first.
    void ForceWrite();

    const std::string& LogFilePath() const { return logFilePath; }
    // False once a file error has turned the collector off.
    bool IsWriting() const { return !m_Disabled; }

private:
    void Disable(const std::string& reason);

    std::string logFilePath;
    std::deque<VEX::Kestrel::Engine::LogEntry> logEntriesToWrite;
    uint64_t m_MaxFileBytes;
    uint64_t m_FileBytes = 0;
    bool m_Full = false;
    bool m_Disabled = false;
};

}  // namespace KTOV_Lumen::Slot
