// DownloadTaskPool: forwards to the reference pool of DownloadTask.
#include "kestrel/framework/asset/DownloadTaskPool.h"

#include "kestrel/framework/asset/DownloadTask.h"
#include "kestrel/framework/asset/IDownloadModule.h"
#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/IRefPoolModule.h"

namespace VEX::Kestrel::Core
{

// Puts a typed front on a reference pool that the pool module also knows. Both modules must be set
// before Init, which fetches the pool; Acquire throws outside the span from Init to ShutDown,
// while Release then just lets the task be destroyed.
void DownloadTaskPool::Init()
{
    if (!m_RefPoolModule)
    {
        throw InvalidOperationException("Object pool module is not set.");
    }
    if (m_DownloadModule == nullptr)
    {
        throw InvalidOperationException("Download module is invalid.");
    }
    m_DownloadTaskRawPool = m_RefPoolModule->GetOrAdd<DownloadTask>();
    // The limit is read only here, so a later change to it reaches the pool at the next Init.
    m_DownloadTaskRawPool->SetCapacity(m_DownloadModule->ConcurrentDownloadCountLimit());
    m_DownloadTaskRawPool->ApplyCapacity();
}

void DownloadTaskPool::ShutDown()
{
    if (m_DownloadTaskRawPool)
    {
        m_DownloadTaskRawPool->Clear();
    }
    m_DownloadTaskRawPool.reset();
    m_RefPoolModule = nullptr;
    m_DownloadModule = nullptr;
}

std::unique_ptr<IDownloadTask> DownloadTaskPool::Acquire()
{
    if (!m_DownloadTaskRawPool)
    {
        throw InvalidOperationException("Not initialized.");
    }
    return m_DownloadTaskRawPool->Acquire();
}

void DownloadTaskPool::Release(std::unique_ptr<IDownloadTask> task)
{
    if (!task)
    {
        throw ArgumentNullException("task");
    }
    if (!m_DownloadTaskRawPool)
    {
        return;  // shut down: the task goes
    }
    // The cast is tested while task still owns the object, so a foreign task is destroyed when the
    // exception leaves. Ownership is given up only once the typed pointer is known to be good.
    auto* typed = dynamic_cast<DownloadTask*>(task.get());
    if (typed == nullptr)
    {
        throw ArgumentException("Not a task of this pool.", "task");
    }
    task.release();
    m_DownloadTaskRawPool->Release(std::unique_ptr<DownloadTask>(typed));
}

}  // namespace VEX::Kestrel::Core
