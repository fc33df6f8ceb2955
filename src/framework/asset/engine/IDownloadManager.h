// IDownloadManager: the download manager component as the composition root and Lua see it.
#pragma once

#include "kestrel/framework/asset/DownloadTaskInfo.h"
#include "kestrel/framework/asset/IDownloadModule.h"
#include "kestrel/framework/core/IManager.h"

namespace VEX::Kestrel::Core
{
class IRefPoolModule;
}

namespace VEX::Kestrel::Engine
{

// The engine-side face of the download module.
class IDownloadManager : public Core::IManager
{
public:
    // Null after the component is destroyed.
    virtual Core::IDownloadModule* Module() const = 0;
    virtual Core::IRefPoolModule* RefPoolModule() const = 0;
    // Set once.
    virtual void SetRefPoolModule(Core::IRefPoolModule* value) = 0;
    virtual int StartDownloading(const Core::DownloadTaskInfo& downloadTaskInfo) = 0;
    // Not quiet: the download's OnFailure reports StoppedByUser.
    virtual bool StopDownloading(int taskId) = 0;
};

}  // namespace VEX::Kestrel::Engine
