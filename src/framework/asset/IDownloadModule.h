// IDownloadModule: the download module as its owner and the asset module see it.
#pragma once

#include <memory>
#include <string>

#include "kestrel/framework/asset/DownloadTaskInfo.h"
#include "kestrel/framework/asset/IDownloadTaskImpl.h"
#include "kestrel/framework/asset/IDownloadTaskPool.h"
#include "kestrel/framework/asset/ISimpleFactory.h"
#include "kestrel/framework/core/AtomicFileWriter.h"
#include "kestrel/framework/core/IModule.h"

namespace VEX::Kestrel::Core
{

class IRefPoolModule;

// Queues downloads, runs a limited number at once, reports through each download's callbacks.
// Settings other than the factory and the task pool are set once; reading an unset one fails.
class IDownloadModule : public virtual IModule
{
public:
    virtual std::shared_ptr<ISimpleFactory<IDownloadTaskImpl>> DownloadTaskImplFactory() const = 0;
    virtual void SetDownloadTaskImplFactory(std::shared_ptr<ISimpleFactory<IDownloadTaskImpl>> value) = 0;
    virtual IRefPoolModule* RefPoolModule() const = 0;
    virtual void SetRefPoolModule(IRefPoolModule* value) = 0;
    virtual std::shared_ptr<IDownloadTaskPool> DownloadTaskPool() const = 0;
    virtual void SetDownloadTaskPool(std::shared_ptr<IDownloadTaskPool> value) = 0;
    virtual const std::string& TempFileExtension() const = 0;
    virtual void SetTempFileExtension(const std::string& value) = 0;
    virtual int ConcurrentDownloadCountLimit() const = 0;
    virtual void SetConcurrentDownloadCountLimit(int value) = 0;
    virtual int ChunkSizeToSave() const = 0;
    virtual void SetChunkSizeToSave(int value) = 0;
    virtual float Timeout() const = 0;
    virtual void SetTimeout(float value) = 0;
    // Queues the download and returns its id; it starts at a later Update.
    virtual int StartDownloading(const DownloadTaskInfo& downloadTaskInfo) = 0;
    // Stops an ongoing download or drops a waiting one; false for an id that is neither.
    virtual bool StopDownloading(int taskId, bool quiet) = 0;
    // How a download that flushes to disk syncs its file (on a worker thread) and its folder;
    // null for Utility::IO::SyncToDisk.
    virtual AtomicFileWriter::SyncFunc SyncToDisk() const { return nullptr; }
};

}  // namespace VEX::Kestrel::Core
