// DownloadModule: settings set once, the waiting queue keyed by id (highest starts first), the
// ongoing map ticked in id order, and pooled slots and tasks.
#include "kestrel/framework/asset/DownloadModule.h"

#include <algorithm>

#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/IRefPoolModule.h"

namespace VEX::Kestrel::Core
{

DownloadModule::~DownloadModule() = default;

void DownloadModule::SetRefPoolModule(IRefPoolModule* value)
{
    if (!value)
    {
        throw ArgumentNullException("value");
    }
    m_RefPoolModule.Set(value, "Object pool module is already set.");
}

const std::string& DownloadModule::TempFileExtension() const
{
    return m_TempFileExtension.Get("Temp file extension is not set.");
}

void DownloadModule::SetTempFileExtension(const std::string& value)
{
    // The checks come before Set, so a rejected value does not use up the one chance to set the
    // extension. An extension of just a full stop passes.
    if (value.empty())
    {
        throw ArgumentException("Temp file extension is invalid.", "value");
    }
    if (value.front() != '.')
    {
        throw ArgumentException("Temp file extension must start with a full stop.", "value");
    }
    // The characters no file name may hold here.
    if (value.find('/') != std::string::npos || value.find('\0') != std::string::npos)
    {
        throw ArgumentException("Temp file extension contains invalid characters.", "value");
    }
    m_TempFileExtension.Set(value, "Temp file extension can be set only once.");
}

int DownloadModule::ConcurrentDownloadCountLimit() const
{
    return m_ConcurrentDownloadCountLimit.Get("Concurrent download count limit is not set.");
}

void DownloadModule::SetConcurrentDownloadCountLimit(int value)
{
    if (value <= 0)
    {
        throw ArgumentOutOfRangeException("value", "Must be positive.");
    }
    m_ConcurrentDownloadCountLimit.Set(value, "Concurrent download count limit can be set only once.");
}

int DownloadModule::ChunkSizeToSave() const
{
    return m_ChunkSizeToSave.Get();
}

void DownloadModule::SetChunkSizeToSave(int value)
{
    m_ChunkSizeToSave.Set(value);
}

float DownloadModule::Timeout() const
{
    return m_Timeout.Get();
}

void DownloadModule::SetTimeout(float value)
{
    m_Timeout.Set(value);
}

void DownloadModule::CheckStateOrThrow()
{
    BaseModule::CheckStateOrThrow();
    m_TempFileExtension.Get("Temp file extension is not set.");
    m_ConcurrentDownloadCountLimit.Get("Concurrent download count limit is not set.");
    m_ChunkSizeToSave.Get("Chunk size to save is not set.");
    m_Timeout.Get("Timeout is not set.");
    m_RefPoolModule.Get("Object pool module is not set.");
}

void DownloadModule::Init()
{
    BaseModule::Init();
    IRefPoolModule* refPoolModule = m_RefPoolModule.Get("Object pool module is not set.");
    // Tested before the slot pool is added, so a missing task pool leaves no slot pool behind in
    // the pool module.
    if (!m_DownloadTaskPool)
    {
        throw InvalidOperationException("Download task pool is not set.");
    }
    m_DownloadTaskInfoSlotPool = refPoolModule->Add<DownloadTaskInfoSlot>(1024);
    m_DownloadTaskPool->Init();
}

void DownloadModule::ShutDown()
{
    if (m_DownloadTaskInfoSlotPool)
    {
        m_DownloadTaskInfoSlotPool->Clear();
    }
    // Both pool pointers become null here, and ReleaseSlot, RemoveMarkedTasks and
    // StartWaitingTasks test for that, because a callback may shut the module down in the middle
    // of Update.
    m_DownloadTaskInfoSlotPool.reset();
    if (m_DownloadTaskPool)
    {
        m_DownloadTaskPool->ShutDown();
    }
    m_DownloadTaskPool.reset();
    BaseModule::ShutDown();
}

int DownloadModule::StartDownloading(const DownloadTaskInfo& downloadTaskInfo)
{
    CheckStateOrThrow();
    std::unique_ptr<DownloadTaskInfoSlot> slot = m_DownloadTaskInfoSlotPool->Acquire();
    slot->DownloadTaskInfo = downloadTaskInfo;
    // Ids rise from 1, so 0 can mark an idle slot and a higher id means a later request, which is
    // what StartWaitingTasks sorts by.
    int id = ++m_CurrentDownloadTaskId;
    slot->DownloadTaskId = id;
    m_WaitingDownloadTaskInfoSlots[id] = std::move(slot);
    return id;
}

bool DownloadModule::StopDownloading(int taskId, bool quiet)
{
    CheckStateOrThrow();
    auto ongoing = m_OngoingDownloadTasks.find(taskId);
    if (ongoing != m_OngoingDownloadTasks.end())
    {
        // The task stays in the ongoing map with its error code set; the next Update reports the
        // stop and removes it. A task that has already finished keeps its own outcome, but a quiet
        // stop still suppresses a failure not yet reported.
        ongoing->second->Stop();
        if (quiet)
        {
            m_QuitelyStopTaskIds.insert(taskId);
        }
        return true;
    }
    auto waiting = m_WaitingDownloadTaskInfoSlots.find(taskId);
    if (waiting == m_WaitingDownloadTaskInfoSlots.end())
    {
        return false;
    }
    std::unique_ptr<DownloadTaskInfoSlot> slot = std::move(waiting->second);
    m_WaitingDownloadTaskInfoSlots.erase(waiting);
    // Taken out of the slot because ReleaseSlot clears the slot's info, while the callback below
    // still needs it.
    Core::DownloadTaskInfo info = std::move(*slot->DownloadTaskInfo);
    // Back in the pool before the callback runs, so a throwing callback loses no slot.
    ReleaseSlot(std::move(slot));
    if (!quiet && info.CallbackSet().OnFailure)
    {
        info.CallbackSet().OnFailure(taskId, info, DownloadErrorCode::StoppedByUser, "");
    }
    return true;
}

void DownloadModule::ReleaseSlot(std::unique_ptr<DownloadTaskInfoSlot> slot)
{
    slot->DownloadTaskId = 0;
    slot->DownloadTaskInfo.reset();
    if (!m_DownloadTaskInfoSlotPool)
    {
        return;
    }
    // A full pool is enlarged before the slot goes back: with 1024 slots held at a capacity of
    // 1024 the capacity becomes 2048. The lower bound of 1 covers an empty pool of capacity 0,
    // where doubling would stay at 0.
    if (m_DownloadTaskInfoSlotPool->Count() >= m_DownloadTaskInfoSlotPool->Capacity())
    {
        m_DownloadTaskInfoSlotPool->SetCapacity(std::max(1, m_DownloadTaskInfoSlotPool->Count() * 2));
    }
    m_DownloadTaskInfoSlotPool->Release(std::move(slot));
}

void DownloadModule::ReportProgress(int taskId, const IDownloadTask& task, const Core::DownloadTaskInfo& info)
{
    int64_t size = task.DownloadedSize();
    auto cached = m_CachedOngoingDownloadedSizes.find(taskId);
    // Progress is reported only when the size has changed since the last report, so a stalled
    // transfer does not call back at each tick.
    if (cached != m_CachedOngoingDownloadedSizes.end() && cached->second == size)
    {
        return;
    }
    if (info.CallbackSet().OnProgress)
    {
        // Stored before the callback runs, so one that throws is not called again for the same
        // size.
        m_CachedOngoingDownloadedSizes[taskId] = size;
        info.CallbackSet().OnProgress(taskId, info, size);
    }
}

void DownloadModule::Update(TimeStruct timeStruct)
{
    CheckStateOrThrow();
    m_DownloadTaskIdsToRemove.clear();
    try
    {
        // Callbacks may start or stop downloads during this loop: a start only adds to the waiting
        // map and a stop only changes the task's state, so neither adds or erases an entry of the
        // map being walked.
        for (auto& [id, task] : m_OngoingDownloadTasks)
        {
            Core::DownloadTaskInfo info = *task->Info();
            task->Update(timeStruct);
            // Marked before any callback runs: a callback that throws cannot make the task report
            // again at a later tick.
            if (task->IsDone())
            {
                m_DownloadTaskIdsToRemove.push_back(id);
                ReportProgress(id, *task, info);
                if (info.CallbackSet().OnSuccess)
                {
                    info.CallbackSet().OnSuccess(id, info);
                }
            }
            else if (task->ErrorCode())
            {
                m_DownloadTaskIdsToRemove.push_back(id);
                // The erase tests and clears the quiet mark in one step: it returns 1 for a
                // quietly stopped id, which skips the callback, and 0 for any other.
                if (m_QuitelyStopTaskIds.erase(id) == 0 && info.CallbackSet().OnFailure)
                {
                    info.CallbackSet().OnFailure(id, info, *task->ErrorCode(), task->ErrorMessage());
                }
            }
            else
            {
                ReportProgress(id, *task, info);
            }
        }
    }
    catch (...)
    {
        // Tasks already marked, including the one whose callback threw, are still removed. Those
        // after it get no tick until the next Update, and no waiting download starts in this one.
        RemoveMarkedTasks();
        throw;
    }
    RemoveMarkedTasks();
    StartWaitingTasks();
}

void DownloadModule::RemoveMarkedTasks()
{
    for (int id : m_DownloadTaskIdsToRemove)
    {
        auto it = m_OngoingDownloadTasks.find(id);
        if (it == m_OngoingDownloadTasks.end())
        {
            continue;
        }
        std::unique_ptr<IDownloadTask> task = std::move(it->second);
        m_OngoingDownloadTasks.erase(it);
        m_CachedOngoingDownloadedSizes.erase(id);
        m_QuitelyStopTaskIds.erase(id);
        // Reset has to come before Release: it cancels a running check, gives up the temp path and
        // clears the state, so that the next user of the pooled task can call Start, which accepts
        // only a fresh status.
        task->Reset();
        if (m_DownloadTaskPool)
        {
            m_DownloadTaskPool->Release(std::move(task));
        }
    }
    m_DownloadTaskIdsToRemove.clear();
}

void DownloadModule::StartWaitingTasks()
{
    if (!m_DownloadTaskPool || m_HasShutDown)
    {
        return;  // a callback of this tick shut the module down
    }
    int limit = m_ConcurrentDownloadCountLimit.Get();
    while (static_cast<int>(m_OngoingDownloadTasks.size()) < limit && !m_WaitingDownloadTaskInfoSlots.empty())
    {
        // The map is ordered by id, so its last entry is the most recent request. With a limit of
        // 2, one download running and 4, 5 and 7 waiting, 7 starts now while 4 and 5 wait.
        auto newest = std::prev(m_WaitingDownloadTaskInfoSlots.end());
        int id = newest->first;
        std::unique_ptr<DownloadTaskInfoSlot> slot = std::move(newest->second);
        m_WaitingDownloadTaskInfoSlots.erase(newest);

        std::unique_ptr<IDownloadTask> task = m_DownloadTaskPool->Acquire();
        // Init reads the module and Start reads both the info and the module, so all three setters
        // must run first. A failure inside Start is kept on the task and reported by the next
        // Update.
        task->SetDownloadTaskId(id);
        task->SetInfo(slot->DownloadTaskInfo);
        task->SetDownloadModule(this);
        ReleaseSlot(std::move(slot));
        task->Init();
        task->Start();
        // Seeds the size that ReportProgress compares with. It is 0 for a transfer that is just
        // starting, even a resumed one, so the resumed bytes show up in the first report; for a
        // temp file that is already complete it is the full size, and no progress is reported.
        int64_t size = task->DownloadedSize();
        m_OngoingDownloadTasks[id] = std::move(task);
        m_CachedOngoingDownloadedSizes[id] = size;
    }
}

}  // namespace VEX::Kestrel::Core
