// DownloadManager: module creation from the scene values, the frame tick, and forwarding.
#include "kestrel/framework/asset/engine/DownloadManager.h"

#include "kestrel/engine/object/Debug.h"
#include "kestrel/framework/asset/DownloadTaskPool.h"
#include "kestrel/framework/asset/engine/DownloadTaskImplFactory.h"
#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/TypeName.h"
#include "kestrel/framework/core/engine/Utility.Time.h"

namespace VEX::Kestrel::Engine
{

// Awake builds and configures a download module before publishing it in m_Module, and most other
// methods forward to that module. SetRefPoolModule has to be called before Init, because Init
// passes the module's pool module on to the task pool. Once OnDestroy has set m_Destroyed the
// module object still exists, but Module returns null, Update and the debug log do nothing, and
// forwarded calls throw.
void DownloadManager::Awake()
{
    ComponentEx::Awake();
    auto module = std::make_unique<Core::DownloadModule>();
    module->SetTempFileExtension(m_TempFileExtension);
    module->SetChunkSizeToSave(m_ChunkSizeToSave);
    module->SetConcurrentDownloadCountLimit(m_ConcurrentDownloadCountLimit);
    module->SetTimeout(m_Timeout);
    module->SetDownloadTaskImplFactory(
        std::make_shared<DownloadTaskImplFactory>(m_ConnectTimeout, m_LowSpeedTimeout));
    auto pool = std::make_shared<Core::DownloadTaskPool>();
    // The pool receives the module's raw address, which stays valid when ownership moves into
    // m_Module below.
    pool->SetDownloadModule(module.get());
    module->SetDownloadTaskPool(std::move(pool));
    m_Module = std::move(module);
}

void DownloadManager::Update()
{
    if (m_Module && !m_Destroyed)
    {
        m_Module->Update(Utility::Time::GetTimeStruct());
    }
}

void DownloadManager::OnDestroy()
{
    // Set before the base class runs, so a call that arrives during its teardown is already
    // refused.
    m_Destroyed = true;
    ComponentEx::OnDestroy();
}

Core::DownloadModule& DownloadManager::ModuleOrThrow() const
{
    if (!m_Module || m_Destroyed)
    {
        throw Core::InvalidOperationException("The download manager has no module.");
    }
    return *m_Module;
}

Core::IDownloadModule* DownloadManager::Module() const
{
    return m_Destroyed ? nullptr : m_Module.get();
}

Core::IRefPoolModule* DownloadManager::RefPoolModule() const
{
    return ModuleOrThrow().RefPoolModule();
}

void DownloadManager::SetRefPoolModule(Core::IRefPoolModule* value)
{
    ModuleOrThrow().SetRefPoolModule(value);
}

int DownloadManager::StartDownloading(const Core::DownloadTaskInfo& downloadTaskInfo)
{
    return ModuleOrThrow().StartDownloading(downloadTaskInfo);
}

bool DownloadManager::StopDownloading(int taskId)
{
    return ModuleOrThrow().StopDownloading(taskId, false);
}

void DownloadManager::Init()
{
    Core::DownloadModule& module = ModuleOrThrow();
    // Awake made the task pool without a pool module, so it is handed over here, ahead of the
    // module's own Init.
    if (auto pool = module.DownloadTaskPool())
    {
        pool->SetRefPoolModule(module.RefPoolModule());
    }
    module.Init();
}

void DownloadManager::ShutDown()
{
    ModuleOrThrow().ShutDown();
}

void DownloadManager::DebugCurrentDownLoadInfo()
{
    if (!m_Module || m_Destroyed)
    {
        return;
    }
    for (const auto& [id, task] : m_Module->OngoingDownloadTasks())
    {
        if (task->Info())
        {
            ::Engine::Debug::Log(task->Info()->UrlStr());
        }
    }
}

}  // namespace VEX::Kestrel::Engine
