// DownloadTaskPool: the download module's task objects, kept in the reference-pool module.
#pragma once

#include <memory>

#include "kestrel/framework/asset/IDownloadTaskPool.h"
#include "kestrel/framework/core/IRefPool.h"

namespace VEX::Kestrel::Core
{

class DownloadTask;

// Filled at Init to the module's concurrency limit, so the running downloads reuse task objects
// (and their transports) instead of making new ones.
class DownloadTaskPool : public IDownloadTaskPool
{
public:
    IRefPoolModule* RefPoolModule() const override { return m_RefPoolModule; }
    void SetRefPoolModule(IRefPoolModule* value) override { m_RefPoolModule = value; }
    IDownloadModule* DownloadModule() const override { return m_DownloadModule; }
    void SetDownloadModule(IDownloadModule* value) override { m_DownloadModule = value; }

    // Gets or adds the pool of DownloadTask, sets its capacity to the concurrency limit, fills it.
    void Init() override;
    // Clears the pool and forgets it, the pool module and the download module.
    void ShutDown() override;
    // A new task when none is idle.
    std::unique_ptr<IDownloadTask> Acquire() override;
    // A task beyond the capacity is dropped; one that is not a DownloadTask fails for "task".
    void Release(std::unique_ptr<IDownloadTask> task) override;

private:
    std::shared_ptr<IRefPool<DownloadTask>> m_DownloadTaskRawPool;
    IRefPoolModule* m_RefPoolModule = nullptr;
    IDownloadModule* m_DownloadModule = nullptr;
};

}  // namespace VEX::Kestrel::Core
