// DownloadManager: the scene component that makes, configures and ticks the download module and
// offers its start and stop operations to the composition root and to Lua.
#pragma once

#include <memory>
#include <string>

#include "kestrel/framework/asset/DownloadModule.h"
#include "kestrel/framework/asset/engine/IDownloadManager.h"
#include "kestrel/framework/core/engine/ComponentEx.h"

namespace VEX::Kestrel::Engine
{

// Makes its DownloadModule when the component is created, from the scene-set values below, with a
// web transport factory and a task pool; the composition root then sets RefPoolModule and calls
// Init. Ticks the module every frame. Destroying the component does not shut the module down.
// Registered for scene files as "VEX.Kestrel.Engine.DownloadManager".
class DownloadManager : public ComponentEx, public IDownloadManager
{
public:
    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<ComponentEx>();
        d.Field("m_TempFileExtension", &DownloadManager::m_TempFileExtension);
        d.Field("m_ConcurrentDownloadCountLimit", &DownloadManager::m_ConcurrentDownloadCountLimit);
        d.Field("m_ChunkSizeToSave", &DownloadManager::m_ChunkSizeToSave);
        d.Field("m_Timeout", &DownloadManager::m_Timeout);
        d.Field("m_ConnectTimeout", &DownloadManager::m_ConnectTimeout);
        d.Field("m_LowSpeedTimeout", &DownloadManager::m_LowSpeedTimeout);
    }

    // Scene settings, copied into the module when the component is created.
    std::string m_TempFileExtension = ".tmp";
    int m_ConcurrentDownloadCountLimit = 3;
    int m_ChunkSizeToSave = 65536;
    float m_Timeout = -1;  // seconds; -1 is none
    // The transports give up on a server that does not connect within this many seconds, or
    // sends nothing for m_LowSpeedTimeout seconds, so a stalled server cannot hold a place
    // forever even without m_Timeout. 0 turns either off.
    float m_ConnectTimeout = 15;
    int m_LowSpeedTimeout = 30;

    Core::IDownloadModule* Module() const override;
    Core::IRefPoolModule* RefPoolModule() const override;
    void SetRefPoolModule(Core::IRefPoolModule* value) override;
    int StartDownloading(const Core::DownloadTaskInfo& downloadTaskInfo) override;
    bool StopDownloading(int taskId) override;
    // Gives the task pool the pool module, then initialises the module.
    void Init() override;
    void ShutDown() override;

    // One line in the engine log per ongoing download: its URL.
    void DebugCurrentDownLoadInfo();

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    Core::DownloadModule& ModuleOrThrow() const;

    // Kept until the component's memory goes, so holders of the module never see it freed early.
    std::unique_ptr<Core::DownloadModule> m_Module;
    bool m_Destroyed = false;
};

}  // namespace VEX::Kestrel::Engine
