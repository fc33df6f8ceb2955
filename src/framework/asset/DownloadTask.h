// DownloadTask: one ongoing download: resume from the temp file, chunked saving, time-out, and the
// size and CRC-32 check on a worker before the file is moved into place.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "kestrel/framework/asset/IDownloadTask.h"
#include "kestrel/framework/asset/IDownloadTaskImpl.h"
#include "kestrel/framework/core/AtomicFileWriter.h"

namespace VEX::Kestrel::Core
{

class FileStream;

// Pooled and reused; keeps its transport for the object's life. Main thread only, except the
// check, which runs on a worker with its own copy of what it needs. No two tasks of the process
// write or check the same temp file at once: a task that finds its temp path taken waits.
class DownloadTask : public IDownloadTask
{
public:
    enum class Status
    {
        None = 0,
        WaitingForSameNameChecking = 1,  // another task holds the same temp path
        Started = 2,                     // transfer running
        Checking = 3,                    // size and CRC-32 check running on a worker
        Finished = 4,                    // result fixed
    };

    // No error code means the file passed.
    struct CheckingSubtaskResult
    {
        std::optional<DownloadErrorCode> ErrorCode;
        std::string ErrorMessage;
    };

    DownloadTask();
    ~DownloadTask() override;

    Status ItsStatus() const { return m_Status; }

    IDownloadModule* DownloadModule() const override { return m_DownloadModule; }
    void SetDownloadModule(IDownloadModule* value) override { m_DownloadModule = value; }
    int DownloadTaskId() const override { return m_DownloadTaskId; }
    void SetDownloadTaskId(int value) override { m_DownloadTaskId = value; }
    const std::optional<DownloadTaskInfo>& Info() const override { return m_Info; }
    void SetInfo(std::optional<DownloadTaskInfo> value) override { m_Info = std::move(value); }
    int64_t DownloadedSize() const override { return m_DownloadedSize; }
    std::optional<DownloadErrorCode> ErrorCode() const override { return m_ErrorCode; }
    const std::string& ErrorMessage() const override { return m_ErrorMessage; }
    bool IsDone() const override { return m_IsDone; }
    float TimeUsed() const override { return m_TimeUsed; }

    // Needs status None, a module and an info (InvalidOperationException otherwise).
    void Start() override;
    void Update(TimeStruct timeStruct) override;
    void Stop() override;
    void Reset() override;
    // Gets the transport from the module's factory the first time; passes the chunk size on.
    void Init() override;

    // Whether some task of the process holds the temp path (writing or checking it).
    static bool IsTempPathHeld(const std::string& tempPath);

private:
    struct CheckingSubtask;
    struct CancellationTokenSource;

    void MeasureTempFile();
    void CheckOrStart();
    void UpdateStarted(TimeStruct timeStruct);
    // False when writing failed (the task then carries FileIOException).
    bool SaveReceivedData(bool forceFlush);
    bool EmptyTempFile();
    void BeginCheck();
    void CompleteCheck();
    void BecomeStopped();
    void Fail(DownloadErrorCode code, std::string message);
    void CloseTempFile();
    void ReleaseTempPath();

    static CheckingSubtaskResult CheckDownloadedFile(const std::string& tempSavePath, int64_t size,
                                                     std::optional<uint32_t> crc32, int64_t downloadedSize,
                                                     bool flushToDisk, const AtomicFileWriter::SyncFunc& sync,
                                                     const CancellationTokenSource& cancellation);

    Status m_Status = Status::None;
    std::string m_TempSavePath;
    int64_t m_StartByteIndex = 0;
    int64_t m_TempFileSize = 0;
    std::unique_ptr<IDownloadTaskImpl> m_DownloadTaskImpl;
    std::unique_ptr<FileStream> m_FileStream;
    int64_t m_SizeToFlush = 0;
    std::shared_ptr<CancellationTokenSource> m_CheckingSubtaskCancellationTokenSource;
    std::shared_ptr<CheckingSubtask> m_CheckingSubtask;
    int m_DownloadTaskId = 0;
    std::optional<DownloadTaskInfo> m_Info;
    int64_t m_DownloadedSize = 0;
    std::optional<DownloadErrorCode> m_ErrorCode;
    std::string m_ErrorMessage;
    bool m_IsDone = false;
    IDownloadModule* m_DownloadModule = nullptr;
    float m_TimeUsed = 0;
    bool m_HoldsTempPath = false;

    // Temp paths held by some task of the process: false while written, true while checked.
    static std::mutex s_DownloadedFileBeingCheckedMutex;
    static std::unordered_map<std::string, bool> s_DownloadedFileBeingChecked;
};

constexpr std::string_view ToString(DownloadTask::Status status)
{
    switch (status)
    {
        case DownloadTask::Status::None:
            return "None";
        case DownloadTask::Status::WaitingForSameNameChecking:
            return "WaitingForSameNameChecking";
        case DownloadTask::Status::Started:
            return "Started";
        case DownloadTask::Status::Checking:
            return "Checking";
        case DownloadTask::Status::Finished:
            return "Finished";
    }
    return "None";
}

}  // namespace VEX::Kestrel::Core
