// LogCollectorWriteToFile: batches of engine log entries appended to the run's log file.
#include "game/LogCollectorWriteToFile.h"

#include <cstdio>
#include <filesystem>
#include <memory>

#include "engine/Application.h"
#include "framework/core/Exceptions.h"
#include "framework/core/StringBuilderCache.h"

namespace KTOV_Lumen::Slot
{

namespace
{

using VEX::Kestrel::Core::IOException;

// Closes the file on every path out.
struct FileCloser
{
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

File Open(const std::string& path, const char* mode)
{
    File file(std::fopen(path.c_str(), mode));
    if (!file)
    {
        throw IOException("Could not open the log file '" + path + "'.");
    }
    return file;
}

}  // namespace

std::string LogCollectorWriteToFile::LogDirectory()
{
    return (std::filesystem::path(::Engine::Application::temporaryCachePath()) / "Logs").string();
}

LogCollectorWriteToFile::LogCollectorWriteToFile()
{
    // The folder is fixed when the collector is made (not at static initialisation): the host
    // sets the cache path only once the process runs.
    const std::string directory = LogDirectory();
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    if (error)
    {
        throw IOException("Could not create the log folder '" + directory + "': " + error.message());
    }
    logFilePath = (std::filesystem::path(directory) / DeviceLogFileName).string();
    Open(logFilePath, "wb");
}

void LogCollectorWriteToFile::OnReceiveLogEntry(const VEX::Kestrel::Engine::LogEntry& logEntry)
{
    logEntriesToWrite.push_back(logEntry);
    if (logEntriesToWrite.size() > HowManyLogEntriesToWriteInABatch)
    {
        ForceWrite();
    }
}

void LogCollectorWriteToFile::ForceWrite()
{
    if (logEntriesToWrite.empty())
    {
        return;
    }
    // The queue is taken whole first: a file that keeps failing must not make it grow.
    std::deque<VEX::Kestrel::Engine::LogEntry> batch;
    batch.swap(logEntriesToWrite);
    File file = Open(logFilePath, "ab");
    for (const VEX::Kestrel::Engine::LogEntry& entry : batch)
    {
        auto builder = VEX::Kestrel::Core::StringBuilderCache::Acquire(256);
        builder->Append('[').Append(::Engine::LogTypeName(entry.LogType)).Append(']').Append(entry.LogMessage).Append('\n');
        if (entry.LogType != ::Engine::LogType::Log)
        {
            builder->Append(entry.StackTrace).Append('\n');
        }
        const std::string block = VEX::Kestrel::Core::StringBuilderCache::GetStringAndRelease(std::move(builder));
        if (std::fwrite(block.data(), 1, block.size(), file.get()) != block.size() || std::fflush(file.get()) != 0)
        {
            throw IOException("Could not write the log file '" + logFilePath + "'.");
        }
    }
}

}  // namespace KTOV_Lumen::Slot
