// LogCollectorWriteToFile: batches of engine log entries appended to the run's log file.
#include "kestrel/game/LogCollectorWriteToFile.h"

#include <cstdio>
#include <filesystem>
#include <memory>

#include "kestrel/engine/device/Application.h"
#include "kestrel/framework/core/StringBuilderCache.h"
#include "kestrel/framework/core/engine/Log.h"

namespace KTOV_Lumen::Slot
{

namespace
{

// Closes the file on every path out.
struct FileCloser
{
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

bool IsErrorType(::Engine::LogType type)
{
    return type == ::Engine::LogType::Error || type == ::Engine::LogType::Assert ||
           type == ::Engine::LogType::Exception;
}

std::string Block(const VEX::Kestrel::Engine::LogEntry& entry)
{
    auto builder = VEX::Kestrel::Core::StringBuilderCache::Acquire(256);
    builder->Append('[')
        .Append(::Engine::LogTypeName(entry.LogType))
        .Append(']')
        .Append(entry.LogMessage)
        .Append('\n');
    if (entry.LogType != ::Engine::LogType::Log)
    {
        builder->Append(entry.StackTrace).Append('\n');
    }
    return VEX::Kestrel::Core::StringBuilderCache::GetStringAndRelease(std::move(builder));
}

}  // namespace

std::string LogCollectorWriteToFile::LogDirectory()
{
    return (std::filesystem::path(::Engine::Application::temporaryCachePath()) / "Logs").string();
}

LogCollectorWriteToFile::LogCollectorWriteToFile(uint64_t maxFileBytes) : m_MaxFileBytes(maxFileBytes)
{
    // The folder is fixed when the collector is made (not at static initialisation): the host
    // sets the cache path only once the process runs.
    const std::string directory = LogDirectory();
    logFilePath = (std::filesystem::path(directory) / DeviceLogFileName).string();
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    if (error)
    {
        Disable("the folder cannot be made: " + error.message());
        return;
    }
    if (!File(std::fopen(logFilePath.c_str(), "wb")))
    {
        Disable("the file cannot be created");
    }
}

void LogCollectorWriteToFile::OnReceiveLogEntry(const VEX::Kestrel::Engine::LogEntry& logEntry)
{
    if (m_Disabled || m_Full)
    {
        return;
    }
    logEntriesToWrite.push_back(logEntry);
    if (logEntriesToWrite.size() > HowManyLogEntriesToWriteInABatch || IsErrorType(logEntry.LogType))
    {
        ForceWrite();
    }
}

void LogCollectorWriteToFile::ForceWrite()
{
    if (logEntriesToWrite.empty() || m_Disabled)
    {
        logEntriesToWrite.clear();
        return;
    }
    // The queue is taken whole first: nothing written to it while writing is lost or doubled.
    std::deque<VEX::Kestrel::Engine::LogEntry> batch;
    batch.swap(logEntriesToWrite);
    File file(std::fopen(logFilePath.c_str(), "ab"));
    if (!file)
    {
        Disable("the file cannot be opened");
        return;
    }
    for (const VEX::Kestrel::Engine::LogEntry& entry : batch)
    {
        const std::string block = Block(entry);
        if (m_FileBytes + block.size() > m_MaxFileBytes)
        {
            m_Full = true;
            logEntriesToWrite.clear();
            return;
        }
        if (std::fwrite(block.data(), 1, block.size(), file.get()) != block.size() ||
            std::fflush(file.get()) != 0)
        {
            Disable("a write failed");
            return;
        }
        m_FileBytes += block.size();
    }
}

void LogCollectorWriteToFile::Disable(const std::string& reason)
{
    // Off before the report, so the report itself never reaches this collector's file.
    m_Disabled = true;
    logEntriesToWrite.clear();
    VEX::Kestrel::Engine::Log::Warning("[LogCollectorWriteToFile] The log file '" + logFilePath +
                                       "' is off for this run: " + reason + ".");
}

}  // namespace KTOV_Lumen::Slot
