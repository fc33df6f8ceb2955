// DownloadModule: the engine-free download queue: waiting downloads, the ones running, and their
// reports, all handed out inside Update on the main thread.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "kestrel/framework/asset/IDownloadModule.h"
#include "kestrel/framework/asset/IDownloadTask.h"
#include "kestrel/framework/core/BaseModule.h"
#include "kestrel/framework/core/IRefPool.h"
#include "kestrel/framework/core/SetOnce.h"

namespace VEX::Kestrel::Core
{

// Runs at most ConcurrentDownloadCountLimit downloads; when a place frees up the most recently
// queued waiting download starts first. A queued download starts at the next Update; every
// callback runs inside Update (or inside StopDownloading for a waiting download). Failures are
// never thrown; a failure without OnFailure, and any report of a quiet stop, is dropped.
class DownloadModule : public BaseModule, public IDownloadModule
{
public:
    DownloadModule() = default;
    ~DownloadModule() override;

    // Makes the slot pool (capacity 1024) in the pool module, then initialises the task pool.
    void Init() override;
    // Drops the pools; downloads still queued or running are neither stopped nor reported.
    void ShutDown() override;
    void Update(TimeStruct timeStruct) override;
    // The module's state, then the first missing setting.
    void CheckStateOrThrow() override;

    std::shared_ptr<ISimpleFactory<IDownloadTaskImpl>> DownloadTaskImplFactory() const override
    {
        return m_DownloadTaskImplFactory;
    }
    void SetDownloadTaskImplFactory(std::shared_ptr<ISimpleFactory<IDownloadTaskImpl>> value) override
    {
        m_DownloadTaskImplFactory = std::move(value);
    }
    // Null until set.
    IRefPoolModule* RefPoolModule() const override { return m_RefPoolModule.ValueOr(nullptr); }
    void SetRefPoolModule(IRefPoolModule* value) override;
    std::shared_ptr<IDownloadTaskPool> DownloadTaskPool() const override { return m_DownloadTaskPool; }
    void SetDownloadTaskPool(std::shared_ptr<IDownloadTaskPool> value) override
    {
        m_DownloadTaskPool = std::move(value);
    }
    // Starts with a full stop and holds no character a file name cannot.
    const std::string& TempFileExtension() const override;
    void SetTempFileExtension(const std::string& value) override;
    // Positive.
    int ConcurrentDownloadCountLimit() const override;
    void SetConcurrentDownloadCountLimit(int value) override;
    // Bytes between flushes of a temp file; 0 or less flushes only at the end.
    int ChunkSizeToSave() const override;
    void SetChunkSizeToSave(int value) override;
    // Seconds a transfer may take; 0 or less is none.
    float Timeout() const override;
    void SetTimeout(float value) override;

    int StartDownloading(const DownloadTaskInfo& downloadTaskInfo) override;
    bool StopDownloading(int taskId, bool quiet) override;
    // Null for Utility::IO::SyncToDisk; a test watches the syncs through it. Each check's worker
    // calls its own copy, so it must be safe on any thread.
    AtomicFileWriter::SyncFunc SyncToDisk() const override { return m_SyncToDisk; }
    void SetSyncToDisk(AtomicFileWriter::SyncFunc value) { m_SyncToDisk = std::move(value); }

    // The downloads that have started and are not yet reported, by id.
    const std::map<int, std::unique_ptr<IDownloadTask>>& OngoingDownloadTasks() const
    {
        return m_OngoingDownloadTasks;
    }

private:
    struct DownloadTaskInfoSlot
    {
        int DownloadTaskId = 0;
        std::optional<Core::DownloadTaskInfo> DownloadTaskInfo;
    };

    void ReportProgress(int taskId, const IDownloadTask& task, const Core::DownloadTaskInfo& info);
    void RemoveMarkedTasks();
    void StartWaitingTasks();
    void ReleaseSlot(std::unique_ptr<DownloadTaskInfoSlot> slot);

    SetOnce<IRefPoolModule*> m_RefPoolModule;
    SetOnce<std::string> m_TempFileExtension;
    SetOnce<int> m_ConcurrentDownloadCountLimit;
    SetOnce<int> m_ChunkSizeToSave;
    SetOnce<float> m_Timeout;
    std::shared_ptr<IDownloadTaskPool> m_DownloadTaskPool;
    std::shared_ptr<ISimpleFactory<IDownloadTaskImpl>> m_DownloadTaskImplFactory;
    std::map<int, std::unique_ptr<DownloadTaskInfoSlot>> m_WaitingDownloadTaskInfoSlots;
    std::shared_ptr<IRefPool<DownloadTaskInfoSlot>> m_DownloadTaskInfoSlotPool;
    std::map<int, std::unique_ptr<IDownloadTask>> m_OngoingDownloadTasks;
    std::unordered_map<int, int64_t> m_CachedOngoingDownloadedSizes;
    std::vector<int> m_DownloadTaskIdsToRemove;
    int m_CurrentDownloadTaskId = 0;
    std::unordered_set<int> m_QuitelyStopTaskIds;
    AtomicFileWriter::SyncFunc m_SyncToDisk;
};

}  // namespace VEX::Kestrel::Core
