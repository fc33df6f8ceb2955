// DownloadTask: the task's status machine on the main thread, and its file check on a small pool of
// worker threads that cancellation stops between chunks.
#include "kestrel/framework/asset/DownloadTask.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "kestrel/framework/asset/IDownloadModule.h"
#include "kestrel/framework/core/AtomicFileWriter.h"
#include "kestrel/framework/core/Crc32.h"
#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/FileStream.h"
#include "kestrel/framework/core/Utility.Text.h"

namespace VEX::Kestrel::Core
{

namespace fs = std::filesystem;

struct DownloadTask::CancellationTokenSource
{
    std::atomic<bool> cancelled{false};
    bool IsCancellationRequested() const { return cancelled.load(std::memory_order_acquire); }
    void Cancel() { cancelled.store(true, std::memory_order_release); }
};

// The worker's result, published by its completed flag.
struct DownloadTask::CheckingSubtask
{
    // Stored with release after result is written and loaded with acquire before it is read, so
    // the main thread sees a whole result without a lock.
    std::atomic<bool> completed{false};
    CheckingSubtaskResult result;
};

namespace
{

// A checked file is moved into place durably (file synced, renamed, folder synced) unless its
// caller makes it durable itself.
AtomicFileWriter Writer(bool flushToDisk, AtomicFileWriter::SyncFunc sync)
{
    return AtomicFileWriter(flushToDisk ? FileSyncPolicy::Durable : FileSyncPolicy::Cache, std::move(sync));
}

// The checks' thread pool: a few threads made on first use, joined when the process ends.
class CheckingWorkers
{
public:
    static CheckingWorkers& Instance()
    {
        static CheckingWorkers workers;
        return workers;
    }

    void Post(std::function<void()> job)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (m_Threads.empty())
        {
            // hardware_concurrency may return 0 when the count is unknown, and the clamp turns
            // that into 2; 3 stays 3 and 16 becomes 4. The new threads block on the mutex held
            // here until the job is queued.
            unsigned count = std::clamp(std::thread::hardware_concurrency(), 2u, 4u);
            for (unsigned i = 0; i < count; ++i)
            {
                m_Threads.emplace_back([this] { Run(); });
            }
        }
        m_Jobs.push_back(std::move(job));
        m_Changed.notify_one();
    }

    ~CheckingWorkers()
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Stopping = true;
        }
        m_Changed.notify_all();
        for (std::thread& thread : m_Threads)
        {
            thread.join();
        }
    }

private:
    void Run()
    {
        for (;;)
        {
            std::function<void()> job;
            {
                std::unique_lock<std::mutex> lock(m_Mutex);
                m_Changed.wait(lock, [this] { return m_Stopping || !m_Jobs.empty(); });
                // Stopping is tested before the queue, so jobs still waiting at process exit are
                // dropped, and the destructor waits only for those already running.
                if (m_Stopping)
                {
                    return;
                }
                job = std::move(m_Jobs.front());
                m_Jobs.pop_front();
            }
            // Runs outside the lock so that other workers can take jobs meanwhile. A job must not
            // throw, since an exception leaving a thread ends the process; CheckDownloadedFile
            // catches everything for that reason.
            job();
        }
    }

    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::deque<std::function<void()>> m_Jobs;
    std::vector<std::thread> m_Threads;
    bool m_Stopping = false;
};

// Cancellation is tested once per chunk, so this 1 MiB also bounds how much a cancelled check
// still reads.
constexpr int kCheckChunkSize = 1 << 20;

}  // namespace

std::mutex DownloadTask::s_DownloadedFileBeingCheckedMutex;
// Shared by all tasks and keyed by temp path: an entry means that some task owns that file, so two
// downloads to one save path never write it together. The value is false during the transfer and
// true during the check, but only the presence of the key decides whether others wait.
std::unordered_map<std::string, bool> DownloadTask::s_DownloadedFileBeingChecked;

DownloadTask::DownloadTask() = default;

DownloadTask::~DownloadTask()
{
    if (m_CheckingSubtaskCancellationTokenSource)
    {
        m_CheckingSubtaskCancellationTokenSource->Cancel();
    }
    CloseTempFile();
    ReleaseTempPath();
}

bool DownloadTask::IsTempPathHeld(const std::string& tempPath)
{
    std::lock_guard<std::mutex> lock(s_DownloadedFileBeingCheckedMutex);
    return s_DownloadedFileBeingChecked.contains(tempPath);
}

void DownloadTask::ReleaseTempPath()
{
    // Only the owner may erase the entry. A task that was merely waiting for the path would
    // otherwise free it while the other task is still using the file.
    if (!m_HoldsTempPath)
    {
        return;
    }
    std::lock_guard<std::mutex> lock(s_DownloadedFileBeingCheckedMutex);
    s_DownloadedFileBeingChecked.erase(m_TempSavePath);
    m_HoldsTempPath = false;
}

void DownloadTask::CloseTempFile()
{
    if (!m_FileStream)
    {
        return;
    }
    try
    {
        m_FileStream->Close();
    }
    catch (const IOException&)
    {
        // What could not be flushed is past the flushed size; the next attempt fetches it again.
    }
    m_FileStream.reset();
}

void DownloadTask::Fail(DownloadErrorCode code, std::string message)
{
    // The file is closed before the path is given up below, so a task waiting for the same path
    // cannot open it while this stream is still open.
    CloseTempFile();
    m_ErrorCode = code;
    m_ErrorMessage = std::move(message);
    m_IsDone = false;
    m_Status = Status::Finished;
    ReleaseTempPath();
}

void DownloadTask::Init()
{
    if (m_DownloadModule == nullptr)
    {
        throw InvalidOperationException("Download module is invalid.");
    }
    // The transport is made once and survives Reset, so a pooled task reuses it. The chunk size is
    // passed on at each Init because the module may differ by then.
    if (!m_DownloadTaskImpl)
    {
        auto factory = m_DownloadModule->DownloadTaskImplFactory();
        if (!factory)
        {
            throw InvalidOperationException("Download task impl factory is not set.");
        }
        m_DownloadTaskImpl = factory->Get();
        if (!m_DownloadTaskImpl)
        {
            throw InvalidOperationException("Download task impl factory made no transport.");
        }
    }
    m_DownloadTaskImpl->SetChunkSizeToSave(m_DownloadModule->ChunkSizeToSave());
}

void DownloadTask::MeasureTempFile()
{
    std::error_code ec;
    // The error_code overload does not throw, so a missing file falls through to creating its
    // folder. file_size and create_directories do throw filesystem_error, which both callers turn
    // into a failed download.
    auto status = fs::status(m_TempSavePath, ec);
    if (!ec && fs::is_regular_file(status))
    {
        auto length = static_cast<int64_t>(fs::file_size(m_TempSavePath));
        // What an earlier attempt left on disk becomes the resume point. m_StartByteIndex then
        // stays fixed for the transfer, while m_TempFileSize grows with each flush.
        m_StartByteIndex = length;
        m_TempFileSize = length;
        return;
    }
    fs::path folder = fs::path(m_TempSavePath).parent_path();
    if (!folder.empty())
    {
        fs::create_directories(folder);
    }
    m_StartByteIndex = 0;
    m_TempFileSize = 0;
}

void DownloadTask::Start()
{
    if (m_Status != Status::None)
    {
        throw InvalidOperationException(Utility::Text::Format("Cannot start in status '{0}'", m_Status));
    }
    if (m_DownloadModule == nullptr)
    {
        throw InvalidOperationException("Download module is invalid.");
    }
    if (!m_Info)
    {
        throw InvalidOperationException("Download task info is invalid.");
    }
    m_TempSavePath = m_Info->SavePath() + m_DownloadModule->TempFileExtension();
    try
    {
        MeasureTempFile();
    }
    catch (const fs::filesystem_error& e)
    {
        // A folder that cannot be made is a failure of this download, reported at the next tick.
        Fail(DownloadErrorCode::FileIOException, e.what());
        return;
    }
    // The path belongs to another task, so this one waits and Update asks again at each tick. The
    // size measured above is not used in that case.
    if (IsTempPathHeld(m_TempSavePath))
    {
        m_Status = Status::WaitingForSameNameChecking;
        return;
    }
    CheckOrStart();
}

void DownloadTask::CheckOrStart()
{
    // A known size that is already on disk needs no transfer. For a size of 1000, a temp file of
    // 1000 goes straight to the check, one of 1200 goes there too and fails as WrongSize, and one
    // of 400 resumes at byte 400. With a size of 0 or less the length is unknown, so a transfer is
    // started.
    if (m_Info->Size() > 0 && m_TempFileSize >= m_Info->Size())
    {
        m_DownloadedSize = m_TempFileSize;
        BeginCheck();
        return;
    }
    try
    {
        m_FileStream = std::make_unique<FileStream>(m_TempSavePath, FileMode::Append);
    }
    catch (const IOException& e)
    {
        Fail(DownloadErrorCode::FileIOException, e.what());
        return;
    }
    {
        // The path is claimed only after the file has opened, so the failure above leaves no entry
        // behind.
        std::lock_guard<std::mutex> lock(s_DownloadedFileBeingCheckedMutex);
        s_DownloadedFileBeingChecked[m_TempSavePath] = false;
    }
    m_HoldsTempPath = true;
    m_Status = Status::Started;
    m_DownloadTaskImpl->OnStart(m_Info->UrlStr(), m_StartByteIndex);
}

void DownloadTask::Update(TimeStruct timeStruct)
{
    switch (m_Status)
    {
        case Status::None:
            throw InvalidOperationException(Utility::Text::Format("Cannot tick in status '{0}'", m_Status));
        case Status::Finished:
            return;
        case Status::WaitingForSameNameChecking:
            if (IsTempPathHeld(m_TempSavePath))
            {
                return;
            }
            // The other task may have moved or deleted the file meanwhile.
            try
            {
                MeasureTempFile();
            }
            catch (const fs::filesystem_error& e)
            {
                Fail(DownloadErrorCode::FileIOException, e.what());
                return;
            }
            // The transport is started in this tick, but it is first polled in the next one, when
            // the status is Started.
            CheckOrStart();
            return;
        case Status::Checking:
            CompleteCheck();
            return;
        case Status::Started:
            UpdateStarted(timeStruct);
            return;
    }
}

void DownloadTask::UpdateStarted(TimeStruct timeStruct)
{
    IDownloadTaskImpl& impl = *m_DownloadTaskImpl;
    impl.Update(timeStruct);
    // Counts unscaled time and only while the status is Started, so waiting for the path and
    // checking the file do not use up the time-out.
    m_TimeUsed += timeStruct.UnscaledDeltaTime;

    // The server may ignore the requested offset and send the whole file. EmptyTempFile sets the
    // start index to 0, so this runs at most once per transfer, and it must precede the size sum
    // below, which would otherwise count the old bytes twice.
    if (impl.DiscardsResumedBytes() && m_StartByteIndex > 0 && !EmptyTempFile())
    {
        return;
    }
    m_DownloadedSize = m_StartByteIndex + impl.RealDownloadedSize();

    float timeout = m_DownloadModule->Timeout();
    // Tested before completion, so a transfer that finishes in the very tick that passes the limit
    // still fails as Timeout.
    if (timeout > 0 && m_TimeUsed > timeout)
    {
        Fail(DownloadErrorCode::Timeout, "");
        impl.OnTimeOut();
        return;
    }
    if (impl.ErrorCode())
    {
        Fail(*impl.ErrorCode(), impl.ErrorMessage());
        return;
    }
    int64_t size = m_Info->Size();
    if (size > 0 && m_DownloadedSize > size)
    {
        // More than the file can hold: no need to wait for the rest of a wrong body.
        impl.OnStop();
        CloseTempFile();
        std::error_code ignored;
        // Removed while the path is still held, so a waiting task finds no file and starts from
        // byte 0 instead of resuming from a wrong body.
        fs::remove(m_TempSavePath, ignored);
        Fail(DownloadErrorCode::WrongSize,
             Utility::Text::Format("Expected size is '{0}' while actual size is '{1}'", size,
                                   m_DownloadedSize));
        return;
    }
    // The result can be ignored here: a failed save has set m_ErrorCode, which the module reads
    // right after this tick.
    if (!impl.IsDone())
    {
        SaveReceivedData(false);
        return;
    }
    // The last bytes are flushed and the stream closed before the check begins, because the worker
    // opens the file by its path and must find it complete.
    if (!SaveReceivedData(true))
    {
        return;
    }
    CloseTempFile();
    BeginCheck();
}

bool DownloadTask::EmptyTempFile()
{
    // The answer starts at byte 0: what the temp file holds is dropped and counted from 0 again.
    CloseTempFile();
    try
    {
        // FileMode::Create cuts the existing file to zero length; the append stream had to be
        // closed first.
        m_FileStream = std::make_unique<FileStream>(m_TempSavePath, FileMode::Create, FileAccess::Write);
    }
    catch (const IOException& e)
    {
        m_DownloadTaskImpl->OnStop();
        Fail(DownloadErrorCode::FileIOException, e.what());
        return false;
    }
    m_StartByteIndex = 0;
    m_TempFileSize = 0;
    m_SizeToFlush = 0;
    return true;
}

bool DownloadTask::SaveReceivedData(bool forceFlush)
{
    IDownloadTaskImpl& impl = *m_DownloadTaskImpl;
    try
    {
        // Received bytes count from the start index, while the file holds m_TempFileSize flushed
        // bytes plus m_SizeToFlush unflushed ones. With a start of 400, 450 flushed, 30 unflushed
        // and 120 received, 520 - 480 leaves 40 to write, taken from offset 80 of the received
        // data.
        int64_t unsaved = impl.RealDownloadedSize() + m_StartByteIndex - m_TempFileSize - m_SizeToFlush;
        if (unsaved > 0)
        {
            int64_t offset = m_TempFileSize + m_SizeToFlush - m_StartByteIndex;
            impl.WriteDownloadedContent(*m_FileStream, offset, unsaved);
            m_SizeToFlush += unsaved;
        }
        int chunk = impl.ChunkSizeToSave();
        // Without force, a flush waits until a full chunk has gathered; a chunk size of 0 or less
        // leaves it to the final forced call.
        if (!forceFlush && (chunk <= 0 || m_SizeToFlush < chunk))
        {
            return true;
        }
        m_FileStream->Flush();
        // Counted only after Flush has returned, so m_TempFileSize never includes bytes whose
        // flush failed.
        m_TempFileSize += m_SizeToFlush;
        m_SizeToFlush = 0;
        return true;
    }
    catch (const IOException& e)
    {
        // Stays Started: the module removes the task in this tick and its reset ends the transfer.
        m_ErrorCode = DownloadErrorCode::FileIOException;
        m_ErrorMessage = e.what();
        CloseTempFile();
        ReleaseTempPath();
        return false;
    }
}

void DownloadTask::BeginCheck()
{
    m_Status = Status::Checking;
    bool held = true;
    {
        std::lock_guard<std::mutex> lock(s_DownloadedFileBeingCheckedMutex);
        // After a transfer the path is already owned and only its value changes. When the temp
        // file was complete from the start nothing has been claimed yet, so try_emplace claims it
        // here and gives false if another task got there first.
        if (m_HoldsTempPath)
        {
            s_DownloadedFileBeingChecked[m_TempSavePath] = true;
        }
        else
        {
            held = s_DownloadedFileBeingChecked.try_emplace(m_TempSavePath, true).second;
        }
    }
    if (!held)
    {
        Fail(DownloadErrorCode::FileIOException, "Oops. Cannot add temp save path to dictionary.");
        return;
    }
    m_HoldsTempPath = true;

    // Shared with the worker, so both objects outlive a Reset or destruction of this task that
    // happens while the check runs.
    auto cancellation = std::make_shared<CancellationTokenSource>();
    auto subtask = std::make_shared<CheckingSubtask>();
    m_CheckingSubtaskCancellationTokenSource = cancellation;
    m_CheckingSubtask = subtask;
    // The worker gets copies only: the task may be reset and reused while it runs.
    CheckingWorkers::Instance().Post(
        [path = m_TempSavePath, size = m_Info->Size(), crc32 = m_Info->Crc32(), downloaded = m_DownloadedSize,
         flush = m_Info->FlushToDisk(), sync = m_DownloadModule->SyncToDisk(), cancellation, subtask]
        {
            subtask->result = CheckDownloadedFile(path, size, crc32, downloaded, flush, sync, *cancellation);
            subtask->completed.store(true, std::memory_order_release);
        });
}

DownloadTask::CheckingSubtaskResult DownloadTask::CheckDownloadedFile(
    const std::string& tempSavePath, int64_t size, std::optional<uint32_t> crc32, int64_t downloadedSize,
    bool flushToDisk, const AtomicFileWriter::SyncFunc& sync, const CancellationTokenSource& cancellation)
{
    try
    {
        // Compares lengths before any reading, so a short or long body fails without the cost of a
        // checksum. A size of 0 or less skips the test.
        if (size > 0 && size != downloadedSize)
        {
            return {DownloadErrorCode::WrongSize,
                    Utility::Text::Format("Expected size is '{0}' while actual size is '{1}'", size,
                                          downloadedSize)};
        }
        if (cancellation.IsCancellationRequested())
        {
            // An empty result reads as success, but nobody sees it: cancellation comes only from
            // Reset, which also drops the subtask, and from the destructor.
            return {};
        }
        FileStream file(tempSavePath, FileMode::Open, FileAccess::Read);
        if (crc32)
        {
            // Sized to the file and left unzeroed: checking a small file should not zero and fault
            // in a whole chunk.
            const int bufferSize = static_cast<int>(std::clamp<int64_t>(downloadedSize, 1, kCheckChunkSize));
            auto buffer = std::make_unique_for_overwrite<uint8_t[]>(static_cast<size_t>(bufferSize));
            uint32_t value = Algorithm::Crc32::HashInit();
            for (;;)
            {
                if (cancellation.IsCancellationRequested())
                {
                    return {};
                }
                int n = file.Read(buffer.get(), bufferSize);
                if (n <= 0)
                {
                    break;
                }
                value = Algorithm::Crc32::HashCore(
                    value, std::span<const uint8_t>(buffer.get(), static_cast<size_t>(n)));
            }
            uint32_t actual = Algorithm::Crc32::HashFinal(value);
            if (actual != *crc32)
            {
                return {DownloadErrorCode::WrongChecksum,
                        Utility::Text::Format("CRC 32 inconsistency: expects '{0}' but actually is '{1}'.",
                                              *crc32, actual)};
            }
        }
        file.Close();
        // On the storage device before it is moved into place, so a crash cannot leave a torn file
        // under the final name; here, off the main thread.
        Writer(flushToDisk, sync).SyncFile(tempSavePath);
        return {};
    }
    catch (const std::exception& e)
    {
        return {DownloadErrorCode::FileIOException, e.what()};
    }
    catch (...)
    {
        // Whatever was thrown becomes a result, so the completed flag is still set afterwards;
        // without it the task would stay in Checking.
        return {DownloadErrorCode::FileIOException, "The downloaded file could not be checked."};
    }
}

void DownloadTask::CompleteCheck()
{
    // Polled once per tick, so the main thread never blocks on the worker.
    if (!m_CheckingSubtask || !m_CheckingSubtask->completed.load(std::memory_order_acquire))
    {
        return;
    }
    CheckingSubtaskResult result = m_CheckingSubtask->result;
    if (result.ErrorCode)
    {
        // A file that failed its check is dropped; the next attempt starts from byte 0.
        std::error_code ignored;
        // Deleted before Fail gives up the path, so a task waiting for it cannot resume from the
        // rejected bytes.
        fs::remove(m_TempSavePath, ignored);
        Fail(*result.ErrorCode, std::move(result.ErrorMessage));
        return;
    }
    try
    {
        fs::path savePath(m_Info->SavePath());
        if (savePath.has_parent_path())
        {
            fs::create_directories(savePath.parent_path());
        }
        Writer(m_Info->FlushToDisk(), m_DownloadModule->SyncToDisk())
            .MoveIntoPlace(m_TempSavePath, savePath.string());
    }
    catch (const std::exception& e)
    {
        // Unlike a failed check, a failed move does not delete the temp file here, so a later
        // download can pick up what is still there.
        Fail(DownloadErrorCode::FileIOException, e.what());
        return;
    }
    m_IsDone = true;
    m_ErrorCode.reset();
    m_Status = Status::Finished;
    // Released only after the move, so a waiting task measures the path once the file has left it.
    ReleaseTempPath();
}

void DownloadTask::Stop()
{
    switch (m_Status)
    {
        case Status::None:
            throw InvalidOperationException(Utility::Text::Format("Cannot stop in status '{0}'", m_Status));
        case Status::WaitingForSameNameChecking:
            BecomeStopped();
            return;
        case Status::Started:
            // The transport is told to stop before the temp file is closed and its path is given
            // up.
            m_DownloadTaskImpl->OnStop();
            BecomeStopped();
            return;
        case Status::Checking:
            BecomeStopped();  // the worker is cancelled when the task is reset
            return;
        case Status::Finished:
            // The outcome is already settled, so a late stop changes neither the done flag nor the
            // error code.
            CloseTempFile();
            return;
    }
}

void DownloadTask::BecomeStopped()
{
    // The temp file stays: a later download of the same save path resumes from it.
    m_IsDone = false;
    m_Status = Status::Finished;
    // Nothing is reported from here; the module finds this code at its next Update and calls
    // OnFailure unless the stop was quiet.
    m_ErrorCode = DownloadErrorCode::StoppedByUser;
    CloseTempFile();
    ReleaseTempPath();
}

// Returns the task to the state that Start accepts, from any status, including a check or transfer
// still under way. The info and the module are cleared, so both must be set again before Init and
// Start.
void DownloadTask::Reset()
{
    m_Status = Status::None;
    m_DownloadTaskId = 0;
    m_Info.reset();
    m_ErrorCode.reset();
    m_ErrorMessage.clear();
    if (m_CheckingSubtaskCancellationTokenSource &&
        !m_CheckingSubtaskCancellationTokenSource->IsCancellationRequested())
    {
        m_CheckingSubtaskCancellationTokenSource->Cancel();
    }
    m_CheckingSubtaskCancellationTokenSource.reset();
    m_CheckingSubtask.reset();
    m_DownloadModule = nullptr;
    m_DownloadedSize = 0;
    m_IsDone = false;
    m_TimeUsed = 0;
    m_StartByteIndex = 0;
    m_TempFileSize = 0;
    // Must come before the path is cleared, because the path is the key of the entry to erase.
    ReleaseTempPath();
    m_TempSavePath.clear();
    m_SizeToFlush = 0;
    if (m_DownloadTaskImpl)
    {
        m_DownloadTaskImpl->OnReset();
    }
    CloseTempFile();
}

}  // namespace VEX::Kestrel::Core
